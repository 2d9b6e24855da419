#pragma once
// Busy test of a serial port: port "COM n" is the device /dev/ttyS(n-1). The port is opened exclusively,
// without blocking, and closed at once; a port that cannot be opened for any reason counts as busy.
#include <QString>

#include <functional>

namespace SerialPort {

// The device of port n ("" for n < 1).
QString DevicePath(int n);
// True when port n could be opened exclusively; false for n < 1.
bool CanOpen(int n);
// The same for the port number as the settings hold it: blanks around it are ignored; anything but a
// decimal number counts as a port that does not exist.
bool CanOpenComNumber(const QString& strComNumber);

// Tests: where port n lives (an empty function restores /dev/ttyS(n-1)).
void SetDevicePathHook(std::function<QString(int n)> hook);
// Tests: the answer for port n instead of opening anything (an empty function removes the hook).
void SetCanOpenHook(std::function<bool(int n)> hook);

} // namespace SerialPort
