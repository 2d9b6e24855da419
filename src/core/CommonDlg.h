#pragma once
// The dialog class: open and save file, colour, font and print dialogs and the help window. A caller
// makes one instance for one use, sets its properties, runs one operation and reads the results. A
// failed dialog leaves a number in ErrNumber (with its text in ErrDescription); a cancel counts as the
// error 32755 while CancelError is on. Pickers come from Dialogs::current().
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

class CommonDlg {
public:
    // Error numbers with a meaning of their own.
    static constexpr qint32 CancelErrorNumber = 32755;
    static constexpr qint32 InvalidFileNameNumber = 20477;
    static constexpr qint32 UnknownCodeNumber = -32768;

    // Operations, as written to Action.
    enum : qint16 {
        OpenAction = 1,
        SaveAction = 2,
        ColorAction = 3,
        FontAction = 4,
        PrintAction = 5,
        HelpAction = 6
    };

    CommonDlg();

    // File-type list: "Text (*.txt)|*.txt|All (*.*)|*.*"; each "|" becomes a NUL and the list ends in one.
    void setFilter(const QString& strNewFilter);
    // The stored, NUL-separated list.
    QString Filter() const { return m_Filter; }
    void setMaxFileSize(qint32 lngNewMaxFileSize) { m_MaxFileSize = lngNewMaxFileSize; }
    QString DialogTitle() const { return m_DialogTitle; }
    void setDialogTitle(const QString& strNewDialogTitle) { m_DialogTitle = strNewDialogTitle; }
    void ShowOpen();
    void ShowSave();
    void setInitDir(const QString& strNewInitDir) { m_InitDir = strNewInitDir; }
    // The chosen path; several chosen files come as the folder and the names, NUL-separated.
    QString FileName() const { return m_FileName; }
    void setFileName(const QString& strNewFileName);
    void setFilterIndex(qint16 intNewFilterIndex) { m_FilterIndex = intNewFilterIndex; }
    // The common-dialog flag bits (OFN_*, CC_*, CF_*, PD_*) of the next dialog.
    void setFlags(quint32 lngNewFlags) { m_flags = lngNewFlags; }
    void setDefaultExt(const QString& strNewDefaultExt) { m_DefaultExt = strNewDefaultExt; }
    QString FileTitle() const { return m_FileTitle; }
    void setFileTitle(const QString& strNewFileTitle);
    void ShowColor();
    // An RGB value: red in the low byte, then green, then blue.
    quint32 Color() const { return m_Color; }
    void setColor(quint32 lngNewColor) { m_Color = lngNewColor; }
    void ShowFont();
    void ShowHelp();
    void ShowPrinter();
    QString HelpFile() const { return m_HelpFile; }
    void setHelpFile(const QString& strNewHelpFile) { m_HelpFile = strNewHelpFile; }
    quint32 HelpCommand() const { return m_HelpCommand; }
    void setHelpCommand(quint32 lngNewHelpCommand) { m_HelpCommand = lngNewHelpCommand; }
    quint32 HelpContext() const { return m_HelpContext; }
    void setHelpContext(quint32 lngNewHelpContext) { m_HelpContext = lngNewHelpContext; }
    // A 32-bit number, given and read as text. A text that is no such number is refused: false, and the
    // value stays.
    QString HelpKey() const { return QString::number(m_HelpKey); }
    bool setHelpKey(const QString& strNewHelpKey);
    // The owner of every dialog. Setting it copies its font into the font properties.
    QWidget* Form() const { return m_Form.data(); }
    void setForm(QWidget* NewForm);

    bool FontBold() const { return m_FontBold; }
    bool SelBold() const { return m_SelBold; }
    void setFontBold(bool bolNewFontBold) { m_FontBold = bolNewFontBold; }
    void setSelBold(bool bolNewSelBold) { m_SelBold = bolNewSelBold; }
    bool FontItalic() const { return m_FontItalic; }
    bool SelItalic() const { return m_SelItalic; }
    void setFontItalic(bool bolNewFontItalic) { m_FontItalic = bolNewFontItalic; }
    void setSelItalic(bool bolNewSelItalic) { m_SelItalic = bolNewSelItalic; }
    QString FontName() const { return m_FontName; }
    void setFontName(const QString& strNewFontName) { m_FontName = strNewFontName; }
    qint16 FontSize() const { return m_FontSize; }
    void setFontSize(qint16 intNewFontSize) { m_FontSize = intNewFontSize; }
    bool FontStrikethru() const { return m_FontStrikethru; }
    bool SelStrikethru() const { return m_SelStrikethru; }
    void setFontStrikethru(bool bolNewFontStrikethru) { m_FontStrikethru = bolNewFontStrikethru; }
    void setSelStrikethru(bool bolNewSelStrikethru) { m_SelStrikethru = bolNewSelStrikethru; }
    bool FontUnderline() const { return m_FontUnderline; }
    bool SelUnderline() const { return m_SelUnderline; }
    void setFontUnderline(bool bolNewFontUnderline) { m_FontUnderline = bolNewFontUnderline; }
    void setSelUnderline(bool bolNewSelUnderline) { m_SelUnderline = bolNewSelUnderline; }

    // Limits: font sizes of the font dialog, pages of the print dialog.
    qint32 Max() const { return m_Max; }
    void setMax(qint32 lngNewMax) { m_Max = lngNewMax; }
    qint32 Min() const { return m_Min; }
    void setMin(qint32 lngNewMin) { m_Min = lngNewMin; }
    bool CancelError() const { return m_CancelError; }
    void setCancelError(bool bolNewCancelErr) { m_CancelError = bolNewCancelErr; }
    // The last operation run; writing 1 to 6 runs open, save, colour, font, print or help, any other
    // number is only stored.
    qint16 Action() const { return m_Action; }
    void setAction(qint16 intNewAction);
    bool CancelButton() const { return m_CancelButton; }
    QString ErrDescription() const { return ErrorText(m_ErrNumber); }
    qint32 ErrNumber() const { return m_ErrNumber; }
    quint32 hdc() const { return m_hdc; }
    void setHdc(quint32 lngNewhDC) { m_hdc = lngNewhDC; }
    qint32 FromPage() const { return m_FromPage; }
    void setFromPage(qint32 lngNewFromPage) { m_FromPage = lngNewFromPage; }
    qint32 ToPage() const { return m_ToPage; }
    void setToPage(qint32 lngNewToPage) { m_ToPage = lngNewToPage; }
    qint32 Copies() const { return m_Copies; }
    void setCopies(qint32 lngNewCopies) { m_Copies = lngNewCopies; }
    quint32 PrinterDefault() const { return m_PrinterDefault; }
    void setPrinterDefault(quint32 lngNewPrinterDefault) { m_PrinterDefault = lngNewPrinterDefault; }

    // The text of an error number ("" for 0).
    static QString ErrorText(qint32 number);
    // The error number of a common-dialog error code other than 0 (a cancel).
    static qint32 ErrorNumberFor(quint32 extendedCode);
    // A stored file-type list as Qt name filters: "Text (*.txt) (*.txt)", with ";" between patterns
    // becoming a blank and "*.*" becoming "*" (every name). The description stays as written; the picker
    // hides the pattern part that follows it.
    static QStringList NameFilters(const QString& filter);

private:
    void ShowFileDialog(int mode);
    void SetExtendedError(quint32 code);
    void StartOperation(qint16 action);

    QPointer<QWidget> m_Form;
    qint32 m_ErrNumber = 0;
    bool m_CancelButton = false;
    qint16 m_Action = 0;
    bool m_CancelError = false;
    QString m_Filter;
    qint32 m_MaxFileSize = 50000;
    QString m_DialogTitle;
    QString m_InitDir;
    QString m_FileName;
    qint16 m_FilterIndex = 0;
    quint32 m_flags = 0;
    QString m_DefaultExt;
    QString m_FileTitle;
    quint32 m_Color = 0;
    bool m_FontBold = false;
    bool m_FontItalic = false;
    QString m_FontName;
    qint16 m_FontSize = 0;
    bool m_FontStrikethru = false;
    bool m_FontUnderline = false;
    qint32 m_Max = 0;
    qint32 m_Min = 0;
    quint32 m_hdc = 0;
    qint32 m_FromPage = 0;
    qint32 m_ToPage = 0;
    qint32 m_Copies = 1;
    quint32 m_PrinterDefault = 0;
    QString m_HelpFile;
    quint32 m_HelpCommand = 0;
    quint32 m_HelpContext = 0;
    qint32 m_HelpKey = 0;
    bool m_SelBold = false;
    bool m_SelItalic = false;
    bool m_SelStrikethru = false;
    bool m_SelUnderline = false;
    qint32 m_dialogResult = 0;
};

namespace TalveskB {

// Browses for one existing file: title (also the title of the error box), filter as "Log Files
// (*.log)|*.log", proposed file name (its extension is also the default one), number of the file type
// shown first, folder shown first. A failed dialog is reported in a critical box; a cancel shows nothing.
// Returns the chosen path, "" after a cancel or a failure. A dialog that could not be brought up at all
// leaves the proposed name as the result. saveFlag makes the one retry after an invalid file name a
// save dialog.
QString FileOpenDialog(QWidget* ownerForm, const QString& title, const QString& filter,
                       const QString& fileName, qint16 filterIndex, const QString& initialFolder,
                       bool saveFlag = false);

} // namespace TalveskB
