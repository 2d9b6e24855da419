// The smallest Qt Widgets program that shows one window, for comparing start-up times: once its window
// is shown and the pending events are handled, it sends one datagram to 127.0.0.1 at the port given as
// its first argument, then runs its event loop until it is ended. With "label" as its second argument
// the window holds one line of text, so that the font system is set up as in any window with text.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int port = argc > 1 ? std::atoi(argv[1]) : 0;

    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(481, 380);
    if (argc > 2 && qstrcmp(argv[2], "label") == 0)
        (new QLabel(QStringLiteral("ﾕｰｻﾞ一覧 bare"), &window))->move(8, 8);
    window.show();
    QCoreApplication::processEvents();

    if (port > 0 && port < 65536) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(quint16(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd >= 0) {
            ::sendto(fd, "shown", 5, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
            ::close(fd);
        }
    }
    return app.exec();
}
