#pragma once
// Plays a mount that no longer answers: every probe of a path under the folder blocks until the object
// ends (at most 30 seconds). probes() counts them.
#include "platform/FolderProbe.h"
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
          m_probes(std::make_shared<std::atomic<int>>(0)),
          m_probe(FolderProbe::SetProbeHook,
                  [folder, released = m_released, probes = m_probes](const QString& hostPath) {
                      if (!hostPath.startsWith(folder))
                          return;
                      ++*probes;
                      for (int i = 0; i < 600 && !released->load(); ++i)
                          std::this_thread::sleep_for(std::chrono::milliseconds(50));
                  })
    {}
    ~DeadFolder() { m_released->store(true); }
    DeadFolder(const DeadFolder&) = delete;
    DeadFolder& operator=(const DeadFolder&) = delete;

    int probes() const { return m_probes->load(); }

private:
    std::shared_ptr<std::atomic<bool>> m_released;
    std::shared_ptr<std::atomic<int>> m_probes;
    ScopedHook m_probe; // removed after the probes are released
};
