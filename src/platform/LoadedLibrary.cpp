#include "platform/LoadedLibrary.h"

#include <dlfcn.h>

namespace LoadedLibrary {

namespace {

QString dlText()
{
    const char* text = ::dlerror();
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

} // namespace

void* Open(const char* soname, const char* package, QString* why)
{
    // dlopen keeps one handle per library and counts the opens; the handle is never closed.
    void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library && why)
        *why = QStringLiteral("%1 cannot be loaded (%2); it comes with the package %3")
                   .arg(QString::fromLatin1(soname), dlText(), QString::fromLatin1(package));
    return library;
}

void* Symbol(void* library, const char* soname, const char* name, QString* why)
{
    ::dlerror();
    void* address = library ? ::dlsym(library, name) : nullptr;
    if (!address && why)
        *why = QStringLiteral("%1 has no function %2 (%3)")
                   .arg(QString::fromLatin1(soname), QString::fromLatin1(name), dlText());
    return address;
}

} // namespace LoadedLibrary
