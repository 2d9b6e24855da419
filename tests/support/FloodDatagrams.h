#pragma once
// The mixed flood of the robustness tests: 20,000 datagrams of every kind from four peers (HANAKO, JIRO,
// SABURO, SHIRO; start notices claim 192.0.2.12): start and stop notices, their answers,
// acknowledgements, ordinary messages and random bytes, in the same order every time.
#include <QByteArray>

#include <random>
#include <vector>

inline std::vector<QByteArray> FloodDatagrams()
{
    std::vector<QByteArray> flood;
    std::mt19937 random(20000);
    const QByteArray senders[] = {"HANAKO", "JIRO", "SABURO", "SHIRO"};
    for (int i = 0; i < 20000; ++i) {
        const QByteArray computer = senders[i % 4];
        const auto from = [&](const QByteArray& body) {
            return computer.toLower() + '\r' + computer.leftJustified(15, ' ') + "\rTARO\r \r" + body;
        };
        QByteArray datagram;
        switch (i % 6) {
        case 0:
            datagram = from("##LOGIN ##192.0.2.12#" + computer.toLower() + "#\\\\" + computer + "\\in");
            break;
        case 1:
            datagram = from("##LOGOUT##");
            break;
        case 2:
            datagram = from("@@LOGIN @@192.0.2.12#" + computer.toLower());
            break;
        case 3:
            datagram = from("##OK    ##");
            break;
        case 4:
            datagram = from("message " + QByteArray::number(i) + "\r\nsecond line");
            break;
        default:
            datagram.resize(int(random() % 300));
            for (char& c : datagram)
                c = char(random() & 0xFF);
        }
        flood.push_back(datagram);
    }
    return flood;
}
