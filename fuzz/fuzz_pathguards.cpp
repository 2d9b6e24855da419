// libFuzzer target: the guards that decide whether a name from outside names something in a folder of
// the own: the attachment names of a received message, the queue-folder names, the path helpers, the
// mapping of network folders and the drop folders taken from the network. An accepted name joined to its
// folder stays in that folder and holds no NUL or control character.
#include "FuzzSupport.h"
#include "core/PathHelpers.h"
#include "messaging/AttachQueue.h"
#include "platform/AnsiCodec.h"
#include "platform/NetworkPath.h"
#include "receive/ReceivedMessage.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace TalveskB;

namespace {

bool hasControl(const QString& s)
{
    for (QChar c : s)
        if (c.unicode() < 32 || c.unicode() == 127)
            return true;
    return false;
}

// The path is the folder itself or a path inside it, once "." and ".." are resolved.
bool inside(const QString& path, const QString& folder)
{
    const QString clean = QDir::cleanPath(path);
    const QString base = QDir::cleanPath(folder);
    return clean == base || clean.startsWith(base.endsWith(u'/') ? base : base + u'/');
}

// A name that names one entry directly in the folder.
void checkChild(const QString& folder, const QString& joined)
{
    check(inside(joined, folder));
    check(QDir::cleanPath(joined) != QDir::cleanPath(folder));
    check(!hasControl(joined.mid(folder.size())));
}

struct Environment {
    int argc = 1;
    char name[16] = "fuzz_pathguards";
    char* argv[2] = {name, nullptr};
    QCoreApplication* app = nullptr;

    Environment()
    {
        if (FuzzSupport::MakeRunFolder("/tmp/fuzz_pathguards-XXXXXX")) {
            const QByteArray made = FuzzSupport::RunFolder().toLocal8Bit();
            setenv("XDG_DATA_HOME", made.constData(), 1);
            setenv("XDG_RUNTIME_DIR", made.constData(), 1); // no GVfs mounts
        }
        app = new QCoreApplication(argc, argv);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Environment* env = new Environment;
    (void)env;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Names arrive as CP932 text; UTF-16 text covers what the program builds itself.
    const QString fromBytes = AnsiCodec::decode(bytes);
    const QString fromUtf16 = QString(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));

    for (const QString& text : {fromBytes, fromUtf16}) {
        // Attachment names: the field is split at commas, each accepted name gets a row in the drop folder.
        const QString dropFolder = QStringLiteral("/home/u/drop/");
        for (const QString& name : text.split(u',')) {
            if (IsPlainFileName(name))
                checkChild(dropFolder, dropFolder + name);
        }

        // Queue folders.
        const QString queue = QueueFolderPath(text);
        check(queue.isEmpty() == !IsQueueFolderName(text));
        if (!queue.isEmpty()) {
            check(queue == AddBackslash(QueueRoot()) + text);
            checkChild(QueueRoot(), queue);
        }

        // Path helpers: the parts they take apart come from the text.
        const QString file = GetFileName(text);
        check(text.endsWith(file));
        check(!file.contains(u'/') && !file.contains(u'\\'));
        const QString ext = GetExtension(text);
        check(file.endsWith(ext));
        check(ext.isEmpty() || ext.startsWith(u'.'));
        const QString folder = GetFolderName(text);
        check(!folder.isEmpty());
        check(!folder.contains(u'\\'));
        const QString withSeparator = AddBackslash(text);
        check(withSeparator.startsWith(text));
        check(withSeparator.endsWith(u'/') || withSeparator.endsWith(u'\\'));
        check(withSeparator.size() <= text.size() + 1);
        const QString server = GetServerName(text);
        if (NetworkPath::IsNetworkPath(text))
            check(text.mid(2).startsWith(server) && !server.contains(u'/') && !server.contains(u'\\'));
        else
            check(server == text);

        // Network folders map under the network root, and a plain path under a share stays under it.
        const QString host = NetworkPath::ToHostPath(text);
        if (!NetworkPath::IsNetworkPath(text)) {
            check(host == text);
            check(!NetworkPath::IsNetworkFolder(text));
        } else {
            const QString root = NetworkPath::NetworkRoot();
            check(host.startsWith(root + u'/'));
            check(host.size() >= text.size() - 2);
            // Split by hand: a regular expression refuses text that is not valid UTF-16.
            QStringList segments = QString(text.mid(2)).replace(u'\\', u'/').split(u'/');
            if (!segments.contains(QStringLiteral("..")))
                check(inside(host, root));
            // A drop folder taken from the network stays in the share it names.
            if (NetworkPath::IsNetworkFolder(text)) {
                check(segments.size() >= 2 && !segments[0].isEmpty() && !segments[1].isEmpty());
                check(inside(host, root + u'/' + segments[0] + u'/' + segments[1]));
            }
            check(host.contains(QChar(u'\0')) == text.contains(QChar(u'\0')));
        }
    }

    // PointerToString: at most 254 bytes up to the first NUL, cut on a character boundary.
    const QByteArray terminated = bytes + '\0';
    const QString pointed = PointerToString(terminated.constData());
    const QByteArray pointedBytes = AnsiCodec::encode(pointed);
    check(pointedBytes.size() <= 254);
    check(bytes.startsWith(pointedBytes));
    check(!pointed.contains(QChar(u'\0')));
    return 0;
}
