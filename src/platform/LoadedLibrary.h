#pragma once
// A shared library opened at its first use instead of at start-up: what the program needs only now and
// then (the SMB client, the desktop's application look-ups) costs no memory until then. The library
// stays open for the rest of the process.
#include <QString>

namespace LoadedLibrary {

// Opens the library by its name (soname) once per process. nullptr when it cannot be opened; *why then
// names the library, the reason and the Debian package that holds it.
void* Open(const char* soname, const char* package, QString* why);

// The address of a function of an opened library; nullptr when the library lacks it, with *why.
void* Symbol(void* library, const char* soname, const char* name, QString* why);

// Symbol() into a typed function pointer; false (with *why) when it is not there.
template <typename F>
bool Resolve(void* library, const char* soname, const char* name, F*& function, QString* why)
{
    function = reinterpret_cast<F*>(Symbol(library, soname, name, why));
    return function != nullptr;
}

} // namespace LoadedLibrary
