#include "platform/LoadedLibrary.h"
#include "platform/SmbLibrary.h"
#include "platform/Sound.h"

#include <gtest/gtest.h>

// A library that is not there, or lacks a function, is reported by name with what would bring it.
TEST(LoadedLibrary, WhatIsMissingIsNamed)
{
    QString why;
    EXPECT_EQ(LoadedLibrary::Open("libtalvesk-missing.so.7", "talvesk-missing-package", &why), nullptr);
    EXPECT_TRUE(why.contains(QLatin1String("libtalvesk-missing.so.7"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QLatin1String("talvesk-missing-package"))) << why.toStdString();

    why.clear();
    void* libc = LoadedLibrary::Open("libc.so.6", "libc6", &why);
    ASSERT_NE(libc, nullptr) << why.toStdString();
    EXPECT_TRUE(why.isEmpty());
    int (*missing)(int) = nullptr;
    EXPECT_FALSE(LoadedLibrary::Resolve(libc, "libc.so.6", "talvesk_no_such_function", missing, &why));
    EXPECT_EQ(missing, nullptr);
    EXPECT_TRUE(why.contains(QLatin1String("talvesk_no_such_function"))) << why.toStdString();

    // A function that is there comes back callable.
    why.clear();
    size_t (*length)(const char*) = nullptr;
    ASSERT_TRUE(LoadedLibrary::Resolve(libc, "libc.so.6", "strlen", length, &why)) << why.toStdString();
    EXPECT_EQ(length("talvesk"), 7u);
    // Opening again gives the same library.
    EXPECT_EQ(LoadedLibrary::Open("libc.so.6", "libc6", &why), libc);
}

// The SMB client opens with every function the program calls, and a context can be made and freed.
TEST(LoadedLibrary, SmbClientLoadsWhole)
{
    QString why;
    const SmbLibrary::Calls* smb = SmbLibrary::Load(&why);
    ASSERT_NE(smb, nullptr) << why.toStdString();
    EXPECT_EQ(SmbLibrary::Load(), smb);
    SMBCCTX* context = smb->new_context();
    ASSERT_NE(context, nullptr);
    smb->setTimeout(context, 1000);
    EXPECT_EQ(smb->free_context(context, 1), 0);
}

// The sound library opens with every function the player calls.
TEST(LoadedLibrary, CanberraLoadsWhole)
{
    QString why;
    EXPECT_TRUE(Sound::LibraryLoads(&why)) << why.toStdString();
}
