/*
 * Runs the file, colour, font, print and help dialogs from one object whose fields are both the
 * input and the result. The Show methods first clear the last outcome through StartOperation.
 * Those that ask Dialogs::current() build a request from the fields and the bits of m_flags, and
 * copy the answer back only after it was accepted. A failed or cancelled dialog goes through
 * SetExtendedError, which sets m_ErrNumber. Since the fields outlive a call, one dialog's answer
 * is the starting point of the next. FileOpenDialog at the end wraps this into a single choice of
 * a file and shows the error text itself.
 */
#include "core/CommonDlg.h"

#include "core/HelpWindow.h"
#include "core/PathHelpers.h"
#include "core/TextHelpers.h"
#include "platform/Dialogs.h"
#include "platform/MsgBox.h"

#include <QFileInfo>
#include <QLocale>
#include <QWidget>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Separates and ends the entries in filter texts and in the result of a multiple selection.
const QChar Nul(u'\0');

// Open and save dialogs.
constexpr quint32 OFN_OVERWRITEPROMPT = 0x2;
constexpr quint32 OFN_ALLOWMULTISELECT = 0x200;
constexpr quint32 OFN_FILEMUSTEXIST = 0x1000;
constexpr quint32 OFN_NODEREFERENCELINKS = 0x100000;
constexpr quint32 OFN_FORCESHOWHIDDEN = 0x10000000;
// Colour dialog.
constexpr quint32 CC_RGBINIT = 0x1;
// Font dialog.
constexpr quint32 CF_INITTOLOGFONTSTRUCT = 0x40;
constexpr quint32 CF_EFFECTS = 0x100;
constexpr quint32 CF_FIXEDPITCHONLY = 0x4000;
constexpr quint32 CF_SCALABLEONLY = 0x20000;
constexpr quint32 CF_TTONLY = 0x40000;
// Print dialog.
constexpr quint32 PD_SELECTION = 0x1;
constexpr quint32 PD_PAGENUMS = 0x2;
constexpr quint32 PD_NOSELECTION = 0x4;
constexpr quint32 PD_NOPAGENUMS = 0x8;
constexpr quint32 PD_COLLATE = 0x10;
constexpr quint32 PD_RETURNDEFAULT = 0x400;
constexpr quint32 PD_DISABLEPRINTTOFILE = 0x80000;
constexpr quint32 PD_HIDEPRINTTOFILE = 0x100000;

constexpr int CustomColorCount = 16;

QColor fromRgbValue(quint32 value)
{
    // Red is the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255. The top byte is
    // ignored.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

quint32 toRgbValue(const QColor& color)
{
    // The reverse of fromRgbValue; an alpha value is dropped.
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}

bool fitsInt16(qint32 value)
{
    return value >= std::numeric_limits<qint16>::min() && value <= std::numeric_limits<qint16>::max();
}

// Whole points of a font, to the nearest whole number; a font sized in pixels is measured at the DPI of
// the widget that shows it.
qint16 wholePoints(const QFont& font, const QWidget* widget)
{
    double points = font.pointSizeF();
    // Qt reports -1 points for a font set in pixels. At 96 DPI, 16 pixels become 12 points.
    if (points <= 0 && font.pixelSize() > 0) {
        const double dpi = widget ? widget->logicalDpiY() : 96.0;
        points = font.pixelSize() * 72.0 / dpi;
    }
    // The bounds keep the result within 0 to 32767, so the narrowing cast cannot wrap.
    return qint16(qBound(0L, std::lround(points), long(std::numeric_limits<qint16>::max())));
}

// A text as a 32-bit number: decimal (a fraction rounds to even) or "&H" hexadecimal, blanks around it
// allowed.
std::optional<qint32> toInt32(const QString& text)
{
    const QString t = TalveskB::Trim(text);
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        bool ok = false;
        const quint32 value = t.mid(2).toUInt(&ok, 16);
        // A bare "&H" has no digits and is no number.
        if (!ok || t.size() <= 2)
            return std::nullopt;
        // The 32 bits are taken over as they are, so "&HFFFFFFFF" gives -1.
        return qint32(value);
    }
    bool ok = false;
    // The C locale makes the decimal point a dot whatever the user's settings.
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value); // the default rounding mode rounds half to even
    // The range is checked before the cast, because converting a double that does not fit into an
    // integer is undefined.
    if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(rounded);
}

} // namespace

// The filter starts as one pair, a description and its pattern, each closed by a NUL. The 49999
// blanks of m_FileTitle serve as room: ShowFileDialog cuts a title to the length that the field
// has at that moment.
CommonDlg::CommonDlg()
    : m_Filter(QStringLiteral("All Files (*.*)") + Nul + QStringLiteral("*.*") + Nul), m_DefaultExt(Nul),
      m_FileTitle(49999, u' ')
{}

void CommonDlg::setFilter(const QString& strNewFilter)
{
    QString filter = strNewFilter;
    // Callers separate entries with a bar. "Text|*.txt" is stored as two entries, each ending in a
    // NUL, the last one added below when it is absent.
    filter.replace(u'|', Nul);
    if (!filter.endsWith(Nul))
        filter += Nul;
    m_Filter = filter;
}

void CommonDlg::setFileName(const QString& strNewFileName) { m_FileName = TalveskB::RTrim(strNewFileName); }

void CommonDlg::setFileTitle(const QString& strNewFileTitle)
{
    m_FileTitle = TalveskB::RTrim(strNewFileTitle);
}

bool CommonDlg::setHelpKey(const QString& strNewHelpKey)
{
    // A text that is not a number leaves the old key in place and is reported by the return value
    // alone.
    const std::optional<qint32> value = toInt32(strNewHelpKey);
    if (!value)
        return false;
    m_HelpKey = *value;
    return true;
}

void CommonDlg::setForm(QWidget* NewForm)
{
    m_Form = NewForm;
    // Passing null removes the owner but keeps the font fields of the form before it.
    if (!NewForm)
        return;
    const QFont font = NewForm->font();
    m_FontBold = font.bold();
    m_FontItalic = font.italic();
    m_FontName = font.family();
    m_FontSize = wholePoints(font, NewForm);
    m_FontStrikethru = font.strikeOut();
    m_FontUnderline = font.underline();
}

void CommonDlg::setAction(qint16 intNewAction)
{
    // Setting the action runs its dialog at once, and the call returns when that Show method does.
    // A number without a case is stored and nothing else happens; the outcome of the previous
    // dialog stays.
    m_Action = intNewAction;
    switch (intNewAction) {
    case OpenAction:
        ShowOpen();
        break;
    case SaveAction:
        ShowSave();
        break;
    case ColorAction:
        ShowColor();
        break;
    case FontAction:
        ShowFont();
        break;
    case PrintAction:
        ShowPrinter();
        break;
    case HelpAction:
        ShowHelp();
        break;
    default:
        break;
    }
}

void CommonDlg::StartOperation(qint16 action)
{
    // The outcome is cleared before anything can return early. A request that is never shown thus
    // ends with result 0 and error 0, not with the values of the dialog before it.
    m_Action = action;
    m_dialogResult = 0;
    m_ErrNumber = 0;
    m_CancelButton = false;
}

void CommonDlg::ShowOpen() { ShowFileDialog(OpenAction); }

void CommonDlg::ShowSave() { ShowFileDialog(SaveAction); }

void CommonDlg::ShowFileDialog(int mode)
{
    StartOperation(qint16(mode));
    // This check follows StartOperation, so even a mode that is refused clears the old outcome.
    if (mode != OpenAction && mode != SaveAction)
        return;
    // The name buffer holds MaxFileSize characters with its terminating NUL; without room for that NUL
    // no dialog can be asked for.
    if (m_MaxFileSize < 1)
        return;

    Dialogs::FileRequest request;
    request.owner = m_Form.data();
    request.save = mode == SaveAction;
    request.title = m_DialogTitle;
    request.nameFilters = NameFilters(m_Filter);
    // The property counts filters from 1, the request from 0: of three filters, 2 becomes 1.
    // Values outside the list, such as 0 or 4, select the first.
    request.filterIndex =
        (m_FilterIndex >= 1 && m_FilterIndex <= request.nameFilters.size()) ? m_FilterIndex - 1 : 0;
    request.initialFolder = m_InitDir;
    // Only the part before the first NUL is offered, since a multiple selection leaves a folder
    // followed by names in m_FileName. With a maximum of 260, at most 259 characters are passed
    // on.
    request.fileName = m_FileName.section(Nul, 0, 0).left(m_MaxFileSize - 1);
    request.defaultSuffix = m_DefaultExt.section(Nul, 0, 0);
    request.flags = m_flags;
    if (request.save) {
        request.fileMode = (m_flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile;
        // Qt asks before overwriting unless told not to, while here the question has to be
        // requested by its flag, so the sense is turned round.
        if (!(m_flags & OFN_OVERWRITEPROMPT))
            request.options |= QFileDialog::DontConfirmOverwrite;
    } else if (m_flags & OFN_ALLOWMULTISELECT) {
        request.fileMode = QFileDialog::ExistingFiles;
    } else {
        // Without the flag, the open dialog also accepts a name that does not exist yet.
        request.fileMode = (m_flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile;
    }
    if (m_flags & OFN_NODEREFERENCELINKS)
        request.options |= QFileDialog::DontResolveSymlinks;
    request.showHidden = (m_flags & OFN_FORCESHOWHIDDEN) != 0;

    const Dialogs::FileAnswer answer = Dialogs::current().pickFile(request);
    if (answer.notShown)
        return;
    // An accepted answer without files is treated like a cancel, so the code below can rely on a
    // first file.
    if (!answer.accepted || answer.files.isEmpty()) {
        SetExtendedError(answer.accepted ? Dialogs::NoError : answer.errorCode);
        return;
    }
    // One file comes as its path; several as their folder and their names, each followed by a NUL.
    QString list;
    qsizetype needed = 0;
    if (answer.files.size() == 1) {
        list = answer.files.first();
        // The extra 1 is the closing NUL: "/a/b.txt" needs 9.
        needed = list.size() + 1;
    } else {
        list = QFileInfo(answer.files.first()).absolutePath();
        for (const QString& file : answer.files)
            list += Nul + QFileInfo(file).fileName();
        // The list closes with two NULs, one for the last name and one for the list. Folder "/a"
        // with "b" and "c" makes 6 characters and needs 8.
        needed = list.size() + 2;
    }
    // A selection that does not fit is reported as an error, and m_FileName keeps its earlier
    // value instead of a cut list.
    if (needed > m_MaxFileSize) {
        SetExtendedError(Dialogs::BufferTooSmall);
        return;
    }
    m_dialogResult = 1;
    m_FileName = list;
    // With several files the title is the name of the first.
    m_FileTitle = QFileInfo(answer.files.first()).fileName().left(m_FileTitle.size());
}

void CommonDlg::SetExtendedError(quint32 code)
{
    // NoError here means that the user cancelled. That becomes an error only if the caller asked
    // for it through m_CancelError; otherwise m_ErrNumber stays 0 and only the result of 0 shows
    // that nothing was chosen.
    if (code == Dialogs::NoError) {
        m_ErrNumber = m_CancelError ? CancelErrorNumber : 0;
        m_CancelButton = m_CancelError;
        return;
    }
    // A real failure is reported whatever m_CancelError says, and m_CancelButton stays false.
    m_ErrNumber = ErrorNumberFor(code);
}

void CommonDlg::ShowColor()
{
    StartOperation(ColorAction);
    Dialogs::ColorRequest request;
    request.owner = m_Form.data();
    // Without the flag the dialog starts at black, and m_Color stays untouched unless a colour is
    // accepted.
    request.color = (m_flags & CC_RGBINIT) ? fromRgbValue(m_Color) : QColor(Qt::black);
    // The custom colours start as sixteen whites on each call; none are kept from one dialog to
    // the next.
    for (int i = 0; i < CustomColorCount; ++i)
        request.customColors.append(QColor(Qt::white));
    request.flags = m_flags;

    const Dialogs::ColorAnswer answer = Dialogs::current().pickColor(request);
    if (answer.notShown)
        return;
    if (answer.accepted) {
        m_dialogResult = 1;
        m_Color = toRgbValue(answer.color);
    } else {
        SetExtendedError(answer.errorCode);
    }
}

void CommonDlg::ShowFont()
{
    StartOperation(FontAction);
    // Fields that are empty or zero leave the application's default family or size in the starting
    // font.
    QFont start;
    if (!m_FontName.isEmpty())
        start.setFamily(m_FontName);
    if (m_FontSize > 0)
        start.setPointSize(m_FontSize);
    start.setWeight(m_FontBold ? QFont::Bold : QFont::Normal);
    start.setItalic(m_FontItalic);
    start.setStrikeOut(m_FontStrikethru);
    start.setUnderline(m_FontUnderline);

    Dialogs::FontRequest request;
    request.owner = m_Form.data();
    request.font = start;
    // The flag is added whatever the caller set, because a starting font is always supplied.
    request.flags = m_flags | CF_INITTOLOGFONTSTRUCT;
    if (m_flags & CF_FIXEDPITCHONLY)
        request.options |= QFontDialog::MonospacedFonts;
    if (m_flags & (CF_SCALABLEONLY | CF_TTONLY))
        request.options |= QFontDialog::ScalableFonts;
    // m_Min and m_Max are shared with ShowPrinter: sizes here, page numbers there. An accepted
    // print dialog overwrites them, so set them again before choosing a font.
    request.minSize = m_Min;
    request.maxSize = m_Max;

    const Dialogs::FontAnswer answer = Dialogs::current().pickFont(request);
    if (answer.notShown)
        return;
    if (!answer.accepted) {
        SetExtendedError(answer.errorCode);
        return;
    }
    m_dialogResult = 1;
    const QFont& chosen = answer.font;
    // Weights from Medium upwards count as bold, so a medium face comes back as Bold when the next
    // dialog starts from these fields.
    m_FontBold = m_SelBold = chosen.weight() >= QFont::Medium;
    m_FontItalic = m_SelItalic = chosen.italic();
    m_FontName = chosen.family();
    // The size is rounded to whole points; a font sized in pixels is converted with the form's
    // DPI, or 96 without a form.
    m_FontSize = wholePoints(chosen, m_Form.data());
    // Strikeout and underline can be chosen only when the dialog shows its effects; otherwise they come
    // back as they went in. The dialog offers no colour, so Color stays the one given.
    const bool effects = (m_flags & CF_EFFECTS) != 0;
    m_FontStrikethru = m_SelStrikethru = effects ? chosen.strikeOut() : start.strikeOut();
    m_FontUnderline = m_SelUnderline = effects ? chosen.underline() : start.underline();
}

void CommonDlg::ShowPrinter()
{
    StartOperation(PrintAction);
    // Page numbers and copies must fit 16 bits. One value outside that range ends the call with no
    // dialog, result 0 and no error number.
    if (!fitsInt16(m_FromPage) || !fitsInt16(m_ToPage) || !fitsInt16(m_Min) || !fitsInt16(m_Max) ||
        !fitsInt16(m_Copies))
        return;

    Dialogs::PrintRequest request;
    request.owner = m_Form.data();
    request.flags = m_flags;
    request.options = QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies;
    // These three options are on unless a flag takes them away, so flags of 0 offer printing to a
    // file, a selection and a page range.
    if (!(m_flags & (PD_DISABLEPRINTTOFILE | PD_HIDEPRINTTOFILE)))
        request.options |= QAbstractPrintDialog::PrintToFile;
    if (!(m_flags & PD_NOSELECTION))
        request.options |= QAbstractPrintDialog::PrintSelection;
    if (!(m_flags & PD_NOPAGENUMS))
        request.options |= QAbstractPrintDialog::PrintPageRange;
    // The selection wins when both range flags are set; with neither, the request keeps its own
    // default.
    if (m_flags & PD_SELECTION)
        request.printRange = QAbstractPrintDialog::Selection;
    else if (m_flags & PD_PAGENUMS)
        request.printRange = QAbstractPrintDialog::PageRange;
    request.collate = (m_flags & PD_COLLATE) != 0;
    request.returnDefault = (m_flags & PD_RETURNDEFAULT) != 0;
    request.fromPage = m_FromPage;
    request.toPage = m_ToPage;
    request.minPage = m_Min;
    request.maxPage = m_Max;
    request.copies = m_Copies;

    const Dialogs::PrintAnswer answer = Dialogs::current().pickPrint(request);
    if (answer.notShown)
        return;
    if (!answer.accepted) {
        SetExtendedError(answer.errorCode);
        return;
    }
    m_dialogResult = 1;
    // The answers are narrowed to 16 bits before they are stored, so the range check at the top
    // accepts them on the next call.
    m_FromPage = qint16(answer.fromPage);
    m_ToPage = qint16(answer.toPage);
    m_Min = qint16(answer.minPage);
    m_Max = qint16(answer.maxPage);
    m_Copies = qint16(answer.copies);
}

void CommonDlg::ShowHelp()
{
    StartOperation(HelpAction);
    // Without a help file, or with command 0, nothing opens and no error is set. What becomes of
    // the help window is not recorded in the outcome either.
    if (m_HelpFile.isEmpty() || m_HelpCommand == 0)
        return;
    HelpWindow::Run(m_Form.data(), m_HelpFile, m_HelpCommand);
}

QString CommonDlg::ErrorText(qint32 number)
{
    // Takes the numbers that ErrorNumberFor produces, along with a few others such as 32755 for a
    // cancel. Some numbers share a text; 0 gives an empty one and an unlisted number the general
    // message.
    switch (number) {
    case 0:
        return {};
    case 32755:
        return QStringLiteral("[ｷｬﾝｾﾙ] ボタンが選択されました。");
    case 32765:
        return QStringLiteral("関数を初期化できません。");
    case 32760:
    case 32761:
        return QStringLiteral("関数が指定したﾘｿｰｽをﾛｰﾄﾞできません。");
    case 32759:
        return QStringLiteral("関数が指定したﾘｿｰｽをﾛｯｸできません。");
    case 32758:
        return QStringLiteral("関数が、内部のﾃﾞｰﾀ構造にﾒﾓﾘを割り当てられません。");
    case 32757:
        return QStringLiteral("関数が、ﾊﾝﾄﾞﾙに関連付けられたﾒﾓﾘをﾛｯｸできません。");
    case 28671:
    case 28668:
        return QStringLiteral("PDReturnDefault ﾌﾗｸﾞが設定されていますが、hDevMode ﾌｨｰﾙﾄﾞまたは hDevNames "
                              "ﾌｨｰﾙﾄﾞが 0 ではありません。");
    case 28670:
        return QStringLiteral("必要なﾘｿｰｽを読み込めません。");
    case 28669:
        return QStringLiteral("CommonDialog 関数が WIN.INI の [devices] ｾｸｼｮﾝの文字列を解析できません。");
    case 28667:
        return QStringLiteral("PrintDlg 関数が、指定したﾌﾟﾘﾝﾀ ﾄﾞﾗｲﾊﾞをﾛｰﾄﾞできません。");
    case 28666:
        return QStringLiteral("ﾌﾟﾘﾝﾀ ﾄﾞﾗｲﾊﾞが DevMode ﾃﾞｰﾀ構造を初期化できません。");
    case 28665:
        return QStringLiteral("PrintDlg 関数を初期化できません。");
    case 28664:
        return QStringLiteral("ﾌﾟﾘﾝﾀ ﾄﾞﾗｲﾊﾞが見つかりません。");
    case 28663:
        return QStringLiteral("通常使うﾌﾟﾘﾝﾀが設定されていません。");
    case 28662:
        return QStringLiteral("DevMode ﾃﾞｰﾀ構造と DevNames ﾃﾞｰﾀ構造のﾃﾞｰﾀが異なるﾌﾟﾘﾝﾀを指しています。");
    case 28661:
        return QStringLiteral("PrintDlg 関数が情報ｺﾝﾃｷｽﾄを作成できません。");
    case 28660:
        return QStringLiteral("WIN.INI ﾌｧｲﾙ内の [devices] ｾｸｼｮﾝに、必要なﾌﾟﾘﾝﾀについてのｴﾝﾄﾘがありません。");
    case 24574:
        return QStringLiteral("ﾌｫﾝﾄが存在しません。");
    case 20478:
        return QStringLiteral("ﾒﾓﾘ不足のために、ﾘｽﾄ ﾎﾞｯｸｽをｻﾌﾞｸﾗｽ化できません。");
    case 20477:
        return QStringLiteral("ﾌｧｲﾙ名が無効です。");
    case 20476:
        return QStringLiteral("ﾒﾝﾊﾞ lpstrFile が指すﾊﾞｯﾌｧが小さすぎます。");
    case -32768:
        return QStringLiteral("関数がﾀﾞｲｱﾛｸﾞ ﾎﾞｯｸｽをﾛｰﾄﾞできません。");
    case 32751:
        return QStringLiteral("Microsoft Windows のﾍﾙﾌﾟを呼び出せません。");
    case 32752:
        return QStringLiteral("FileName ﾌﾟﾛﾊﾟﾃｨまたは Filter ﾌﾟﾛﾊﾟﾃｨにﾒﾓﾘを割り当てられません。");
    default:
        return QStringLiteral("未知のｴﾗｰです。");
    }
}

qint32 CommonDlg::ErrorNumberFor(quint32 extendedCode)
{
    // The listed codes become 32767 minus the code, so 12291 gives 20476, the text about a buffer
    // that is too small. Code 5 is the exception and shares 32760 with code 7. Keep the results in
    // step with the cases of ErrorText, or a known failure shows the general message.
    switch (extendedCode) {
    case 2:
        return 32765;
    case 5:
    case 7:
        return 32760;
    case 6:
        return 32761;
    case 8:
        return 32759;
    case 9:
        return 32758;
    case 10:
        return 32757;
    case 4096:
        return 28671;
    case 4097:
        return 28670;
    case 4098:
        return 28669;
    case 4099:
        return 28668;
    case 4100:
        return 28667;
    case 4101:
        return 28666;
    case 4102:
        return 28665;
    case 4103:
        return 28664;
    case 4104:
        return 28663;
    case 4105:
        return 28662;
    case 4106:
        return 28661;
    case 4107:
        return 28660;
    case 8193:
        return 24574;
    case 12289:
        return 20478;
    case 12290:
        return 20477;
    case 12291:
        return 20476;
    default:
        return UnknownCodeNumber;
    }
}

QStringList CommonDlg::NameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(Nul);
    // Entries are read in pairs of description and patterns. The empty piece that split leaves
    // after the closing NUL has no partner, so the loop does not reach it.
    // "Text|*.txt;*.log|All|*.*" ends up as "Text (*.txt *.log)" and "All (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts.at(i);
        const QString& patternText = parts.at(i + 1);
        // The list ends at its first empty entry.
        if (description.isEmpty() || patternText.isEmpty())
            break;
        QStringList patterns;
        for (const QString& p : patternText.split(u';')) {
            const QString pattern = TalveskB::Trim(p);
            if (pattern.isEmpty())
                continue;
            // Read as a wildcard, "*.*" demands a dot in the name; "*" also takes files without an
            // extension.
            patterns.append(pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        // Patterns made only of blanks and semicolons drop this entry but do not end the list,
        // unlike an empty text above.
        if (patterns.isEmpty())
            continue;
        result.append(description + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return result;
}

namespace TalveskB {

QString FileOpenDialog(QWidget* ownerForm, const QString& title, const QString& filter,
                       const QString& fileName, qint16 filterIndex, const QString& initialFolder,
                       bool saveFlag)
{
    CommonDlg dialog;
    dialog.setForm(ownerForm);
    dialog.setDialogTitle(title);
    // Long names, the file and its path must exist, no read-only box.
    dialog.setFlags(0x201804);
    dialog.setFilter(filter);
    // The default suffix is the extension of the suggested name without its dot, so ".txt" becomes
    // "txt".
    dialog.setDefaultExt(GetExtension(fileName).mid(1));
    dialog.setInitDir(initialFolder);
    dialog.setFileName(fileName);
    dialog.setFilterIndex(filterIndex);
    // Needed for the check below: without it a cancel would leave ErrNumber at 0 and the suggested
    // name would be returned as if it had been chosen.
    dialog.setCancelError(true);

    dialog.ShowOpen();
    // A name refused as invalid gets one more try, with name and filter set again. Only this
    // second dialog depends on saveFlag.
    if (dialog.ErrNumber() == CommonDlg::InvalidFileNameNumber) {
        dialog.setFileName(fileName);
        dialog.setFilterIndex(filterIndex);
        if (saveFlag)
            dialog.ShowSave();
        else
            dialog.ShowOpen();
    }
    if (dialog.ErrNumber() != 0) {
        // A cancel is silent, while other errors show their text under the dialog's title. Both
        // return an empty string, so the caller cannot tell them apart.
        if (dialog.ErrNumber() != CommonDlg::CancelErrorNumber)
            MsgBox::show(dialog.ErrDescription(), MsgBox::vbCritical + MsgBox::vbOKOnly,
                         dialog.DialogTitle());
        return {};
    }
    return dialog.FileName();
}

} // namespace TalveskB
