#include "platform/adapters/qtprompter.h"

#include "platform/files/filefilter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Qt's own icons and type names ask the MIME database, which opens a file whose name says
// nothing to look at its first bytes; reading /proc/kmsg that way never returns, and the
// dialog, and at its close the whole program, waits for it. Here a folder is a folder and
// anything else a file, with its suffix for a type.
class NameOnlyIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override
    {
        if (info.isRoot())
            return icon(Drive);
        return icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo &info) const override
    {
        // Qt's own words, so that they come in the language of its translation.
        const char *context = "QAbstractFileIconProvider";
        if (info.isDir())
            return QCoreApplication::translate(context, "Folder");
        const QString suffix = info.suffix();
        if (suffix.isEmpty())
            return QCoreApplication::translate(context, "File");
        return QCoreApplication::translate(context, "%1 File").arg(suffix);
    }
};

} // namespace

QtPrompter::QtPrompter(QWidget *parent)
    : m_parent(parent)
    , m_icons(std::make_unique<NameOnlyIconProvider>())
{}

QtPrompter::~QtPrompter() = default;

QMessageBox::StandardButtons QtPrompter::standardButtons(Buttons b)
{
    switch (b) {
    case Buttons::Ok:
        return QMessageBox::Ok;
    case Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon QtPrompter::standardIcon(Icon i)
{
    switch (i) {
    case Icon::None:
        return QMessageBox::NoIcon;
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Stop:
        return QMessageBox::Critical;
    case Icon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton QtPrompter::standardButton(Answer a)
{
    switch (a) {
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    case Answer::Retry:
        return QMessageBox::Retry;
    }
    return QMessageBox::NoButton;
}

QtPrompter::Answer QtPrompter::escapeAnswer(Buttons b)
{
    switch (b) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
        return Answer::No;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
    case Buttons::RetryCancel:
        return Answer::Cancel;
    }
    return Answer::Cancel;
}

QtPrompter::Answer QtPrompter::answerFor(QMessageBox::StandardButton pressed, Buttons b)
{
    if (!(standardButtons(b) & pressed))
        return escapeAnswer(b);
    switch (pressed) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Retry:
        return Answer::Retry;
    default:
        return escapeAnswer(b);
    }
}

void QtPrompter::configure(QMessageBox &box, const Message &m)
{
    box.setWindowTitle(m.title);
    // Texts may hold anything a user typed: never read them as markup. Lines joined by a
    // carriage return show as lines too.
    box.setTextFormat(Qt::PlainText);
    QString text = m.text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(text);
    box.setIcon(standardIcon(m.icon));
    box.setStandardButtons(standardButtons(m.buttons));
    QMessageBox::StandardButton preselected = standardButton(m.defaultAnswer);
    if (!(box.standardButtons() & preselected))
        preselected = standardButton(
            m.buttons == Buttons::YesNo || m.buttons == Buttons::YesNoCancel ? Answer::Yes
            : m.buttons == Buttons::RetryCancel                              ? Answer::Retry
                                                                             : Answer::Ok);
    box.setDefaultButton(preselected);
    box.setEscapeButton(standardButton(escapeAnswer(m.buttons)));
}

QtPrompter::Answer QtPrompter::message(const Message &m)
{
    if (m_unattended)
        return m.defaultAnswer;
    QMessageBox box(m_parent);
    configure(box, m);
    const int pressed = box.exec();
    return answerFor(QMessageBox::StandardButton(pressed), m.buttons);
}

void QtPrompter::configure(QFileDialog &dialog, const FileDialog &d) const
{
    // Qt's own dialog: its filters match letter case blind (velda.txt under *.TXT), and it
    // honours every flag below on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setIconProvider(m_icons.get());
    dialog.setWindowTitle(d.title);
    const bool save = d.kind == FileDialog::Kind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(d.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(save && d.overwritePrompt));
    // The read-only box of the old dialogs does not exist in Qt's: it is always hidden, and
    // hideReadOnly has nothing to do.
    dialog.setDefaultSuffix(d.defaultExtension);

    const QStringList filters = qtNameFilters(d.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        const int index = d.filterIndex >= 1 && d.filterIndex <= filters.size() ? d.filterIndex : 1;
        dialog.selectNameFilter(filters[index - 1]);
    }

    QString start = d.initialFile;
    if (start.isEmpty())
        start = m_lastName;
    const QFileInfo info(QDir::current(), start);
    dialog.setDirectory(start.isEmpty() ? QDir::currentPath() : info.absolutePath());
    if (!start.isEmpty())
        dialog.selectFile(info.fileName());
}

Prompter::Printed QtPrompter::print(const QString &title,
                                    const std::function<bool(QPagedPaintDevice &)> &paint)
{
    if (m_unattended)
        return Printed::Cancelled;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setPageOrientation(QPageLayout::Portrait);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        // With no printer the dialog can only print to a file: offer one named after the
        // document in the documents folder (the home folder where there is none), rather than
        // a bare folder that cannot be written.
        QString name = title;
        name.replace(QRegularExpression(QStringLiteral("[/\\\\\\s:]")), QStringLiteral("-"));
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QDir folder =
            !documents.isEmpty() && QDir(documents).exists() ? QDir(documents) : QDir::home();
        printer.setOutputFileName(folder.filePath(name + QStringLiteral(".pdf")));
    }
    QPrintDialog dialog(&printer, m_parent);
    dialog.setWindowTitle(title);
    // One page: no page range to choose.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted)
        return Printed::Cancelled;
    if (!printer.isValid() || !paint(printer) || printer.printerState() == QPrinter::Error)
        return Printed::Failed;
    return Printed::Done;
}

std::optional<QString> QtPrompter::chooseFile(const FileDialog &d)
{
    if (m_unattended)
        return std::nullopt;
    QFileDialog dialog(m_parent);
    configure(dialog, d);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    const QFileInfo info(chosen.first());
    m_lastName = info.fileName();
    // Relative file names are resolved against the folder of the file chosen last.
    QDir::setCurrent(info.absolutePath());
    return info.absoluteFilePath();
}
