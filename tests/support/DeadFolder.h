#pragma once
// Plays a mount that no longer answers: every probe of a path under the folder blocks until the object
// ends (at most 30 seconds).
#include "platform/Shell.h"
#include "support/ScopedHook.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

class DeadFolder {
public:
    explicit DeadFolder(const QString& folder)
        : m_released(std::make_shared<std::atomic<bool>>(false)),
          m_probe(Shell::SetProbeHook, [folder, released = m_released](const QString& hostPath) {
              if (!hostPath.startsWith(folder))
                  return;
              for (int i = 0; i < 600 && !released->load(); ++i)
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
          })
    {}
    ~DeadFolder() { m_released->store(true); }
    DeadFolder(const DeadFolder&) = delete;
    DeadFolder& operator=(const DeadFolder&) = delete;

private:
    std::shared_ptr<std::atomic<bool>> m_released;
    ScopedHook m_probe; // removed after the probes are released
};
