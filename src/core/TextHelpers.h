#pragma once
// Text rules shared by all code: "trimmed" and "blank" mean blanks (character 32) only; case changes
// touch a-z and A-Z only. Texts keep CR LF line ends; widgets get LF through ToWidgetText/FromWidgetText.
#include <QString>

namespace TalveskB {

QString LTrim(const QString& s);
QString RTrim(const QString& s);
QString Trim(const QString& s);
bool IsBlank(const QString& s);
QString UCase(const QString& s);
QString LCase(const QString& s);
// First letter of each blank-separated word upper, every other letter lower (TARO-PC -> Taro-pc).
QString ProperCase(const QString& s);
// Program text (CR LF) -> what a Qt text widget shows (LF), and back.
QString ToWidgetText(const QString& s);
QString FromWidgetText(const QString& s);

} // namespace TalveskB
