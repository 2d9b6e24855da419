#pragma once
// Small icon carriers made byte by byte: a bitmap icon image, an icon file, a Windows program (PE32) whose
// only resources are one icon group with its icons, and an animated cursor. Offsets of the program's parts
// are given so that tests (and the fuzz target's seeds) can damage them on purpose.
#include <QByteArray>
#include <QVector>

namespace IconFixtures {

inline void put16(QByteArray& b, qsizetype at, quint32 v)
{
    if (b.size() < at + 2)
        b.resize(at + 2, '\0');
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8 & 0xFF);
}

inline void put32(QByteArray& b, qsizetype at, quint32 v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

inline QByteArray le32(quint32 v)
{
    QByteArray b;
    put32(b, 0, v);
    return b;
}

// A 32-bit bitmap icon image of side by side pixels in one colour (0xAARRGGBB), with its empty mask.
inline QByteArray BitmapImage(int side, quint32 argb)
{
    QByteArray b(40, '\0');
    put32(b, 0, 40);
    put32(b, 4, quint32(side));
    put32(b, 8, quint32(2 * side));
    put16(b, 12, 1);
    put16(b, 14, 32);
    for (int i = 0; i < side * side; ++i)
        b += le32(argb);
    b += QByteArray(qsizetype((side + 31) / 32 * 4) * side, '\0');
    return b;
}

// An icon file (type 1, or 2 for a cursor) of the images.
inline QByteArray IconFile(const QVector<QByteArray>& images, quint32 type = 1)
{
    QByteArray b;
    put16(b, 0, 0);
    put16(b, 2, type);
    put16(b, 4, quint32(images.size()));
    quint32 offset = 6 + 16 * quint32(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        const qsizetype e = 6 + 16 * i;
        const int side = int(images[i].size() > 8 ? uchar(images[i][4]) : 0);
        b.resize(e + 16, '\0');
        b[e] = char(side);
        b[e + 1] = char(side);
        put16(b, e + 4, 1);
        put16(b, e + 6, 32);
        put32(b, e + 8, quint32(images[i].size()));
        put32(b, e + 12, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray& image : images)
        b += image;
    return b;
}

// Where the parts of TinyProgram lie (file offsets). Within the resource section: the type directory
// (0), the names of RT_ICON (32) and of RT_GROUP_ICON (80) and the group's language (104), the data
// entries of the images and then of the group (128), the images' languages (0x400), the images, the group.
// At most four images fit this layout.
struct ProgramLayout {
    static constexpr qsizetype PeHeader = 0x40;
    static constexpr qsizetype Optional = PeHeader + 24;
    static constexpr qsizetype ResourceDirectory = Optional + 96 + 16; // its RVA, then its size
    static constexpr qsizetype SectionTable = Optional + 224;
    static constexpr qsizetype Section = 0x200;
    static constexpr quint32 SectionAddress = 0x1000;
    static constexpr qsizetype TypeCount = Section + 14;
    static constexpr qsizetype IconNames = Section + 32;
    static constexpr qsizetype DataEntries = Section + 128; // 16 bytes each: RVA, size, code page, 0
    static constexpr qsizetype IconLanguages = Section + 0x400;
};

// A PE32 program whose resources are one icon group (id 1) listing the images as icons 1, 2, ...
inline QByteArray TinyProgram(const QVector<QByteArray>& images)
{
    using L = ProgramLayout;
    const quint32 n = quint32(images.size());
    QByteArray b(L::Section, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, 0x3C, L::PeHeader);
    b.replace(L::PeHeader, 4, QByteArray("PE\0\0", 4));
    put16(b, L::PeHeader + 4, 0x14C);
    put16(b, L::PeHeader + 6, 1);
    put16(b, L::PeHeader + 20, 224);
    put16(b, L::PeHeader + 22, 0x0102);
    put16(b, L::Optional, 0x10B);
    put32(b, L::Optional + 92, 16);

    QByteArray s; // the section, offsets from its start
    const qsizetype names = L::IconNames - L::Section, entries = L::DataEntries - L::Section;
    const qsizetype languages = L::IconLanguages - L::Section;
    // Types RT_ICON (3) and RT_GROUP_ICON (14), numbers ascending.
    put16(s, 14, 2);
    put32(s, 16, 3);
    put32(s, 20, quint32(names) | 0x80000000u);
    put32(s, 24, 14);
    put32(s, 28, 80 | 0x80000000u);
    // RT_ICON: names 1..n, each with one language whose data entry is the image's.
    put16(s, names + 14, n);
    for (quint32 i = 0; i < n; ++i) {
        put32(s, names + 16 + 8 * i, i + 1);
        put32(s, names + 20 + 8 * i, quint32(languages + 24 * i) | 0x80000000u);
        put16(s, languages + 24 * i + 14, 1);
        put32(s, languages + 24 * i + 16, 0x409);
        put32(s, languages + 24 * i + 20, quint32(entries + 16 * i));
    }
    // RT_GROUP_ICON: name 1, language 0x409, the data entry after the images' ones.
    put16(s, 80 + 14, 1);
    put32(s, 80 + 16, 1);
    put32(s, 80 + 20, 104 | 0x80000000u);
    put16(s, 104 + 14, 1);
    put32(s, 104 + 16, 0x409);
    put32(s, 104 + 20, quint32(entries + 16 * n));
    s.resize(languages + 24 * n, '\0');
    QByteArray group;
    put16(group, 0, 0);
    put16(group, 2, 1);
    put16(group, 4, n);
    for (quint32 i = 0; i < n; ++i) {
        put32(s, entries + 16 * i, L::SectionAddress + quint32(s.size()));
        put32(s, entries + 16 * i + 4, quint32(images[i].size()));
        s += images[i];
        const qsizetype e = 6 + 14 * i;
        group.resize(e + 14, '\0');
        const int side = images[i].size() > 8 ? uchar(images[i][4]) : 0;
        group[e] = char(side);
        group[e + 1] = char(side);
        put16(group, e + 4, 1);
        put16(group, e + 6, 32);
        put32(group, e + 8, quint32(images[i].size()));
        put16(group, e + 12, i + 1);
    }
    put32(s, entries + 16 * n, L::SectionAddress + quint32(s.size()));
    put32(s, entries + 16 * n + 4, quint32(group.size()));
    s += group;
    s.resize((s.size() + 0x1FF) / 0x200 * 0x200, '\0');

    put32(b, L::ResourceDirectory, L::SectionAddress);
    put32(b, L::ResourceDirectory + 4, quint32(s.size()));
    b.replace(L::SectionTable, 8, QByteArray(".rsrc\0\0\0", 8));
    put32(b, L::SectionTable + 8, quint32(s.size()));
    put32(b, L::SectionTable + 12, L::SectionAddress);
    put32(b, L::SectionTable + 16, quint32(s.size()));
    put32(b, L::SectionTable + 20, L::Section);
    b.resize(L::Section, '\0');
    return b + s;
}

// An animated cursor whose first frame is the icon file; iconFlag off marks its frames as raw bitmaps.
inline QByteArray AnimatedCursor(const QByteArray& firstFrame, const QByteArray& secondFrame = {},
                                 bool iconFlag = true)
{
    QByteArray anih(36, '\0');
    put32(anih, 0, 36);
    put32(anih, 4, secondFrame.isEmpty() ? 1 : 2);
    put32(anih, 32, iconFlag ? 1 : 0);
    const auto chunk = [](const QByteArray& id, const QByteArray& data) {
        QByteArray c = id + le32(quint32(data.size())) + data;
        if (data.size() % 2)
            c += '\0';
        return c;
    };
    QByteArray frames = "fram" + chunk("icon", firstFrame);
    if (!secondFrame.isEmpty())
        frames += chunk("icon", secondFrame);
    const QByteArray body = "ACON" + chunk("anih", anih) + chunk("LIST", frames);
    return "RIFF" + le32(quint32(body.size())) + body;
}

} // namespace IconFixtures
