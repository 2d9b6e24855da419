/*
 * Converts twips to pixels for placement, and overrides one style hint so that the password
 * character does not depend on the application's style.
 */
#include "core/FormDesign.h"

#include "platform/Twips.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace TalveskB {

namespace {

class AsteriskStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void design(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(Twips::toPixels(left, top, width, height));
}

void MaskWithAsterisks(QLineEdit* box)
{
    auto* mask = new AsteriskStyle;
    // setStyle takes no ownership, so the box is made the parent and deletes the style with
    // itself.
    mask->setParent(box);
    box->setStyle(mask);
    box->setEchoMode(QLineEdit::Password);
}

} // namespace TalveskB
