#pragma once
// Message boxes, file dialogs and the print dialog. The production adapter shows real modal
// windows; tests use a fake that answers from a script and records what was asked.

#include <QString>
#include <functional>
#include <optional>

class QPagedPaintDevice;

class Prompter
{
public:
    enum class Buttons
    {
        Ok,
        OkCancel,
        YesNo,
        YesNoCancel,
        RetryCancel
    };
    enum class Icon
    {
        None,
        Exclamation,
        Question,
        Stop,
        Information
    };
    enum class Answer
    {
        Ok,
        Cancel,
        Yes,
        No,
        Retry
    };

    struct Message
    {
        QString title;
        QString text; // lines already joined (normally by a line feed)
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::Exclamation;
        Answer defaultAnswer = Answer::Ok; // the preselected button
    };

    struct FileDialog
    {
        enum class Kind
        {
            Open,
            Save
        };
        Kind kind = Kind::Open;
        QString title;
        // Filter in the pipe-separated form "Text File (*.TXT)|*.TXT|All Files (*.*)|*.*|".
        QString filter;
        int filterIndex = 1;      // 1-based
        QString defaultExtension; // without the dot, e.g. "TXT"
        bool overwritePrompt = false;
        bool mustExist = false;
        bool hideReadOnly = false;
        // Opens in this folder with this file name; empty means the current folder and the
        // file name last chosen in this dialog object.
        QString initialFile;
    };

    virtual ~Prompter() = default;
    virtual Answer message(const Message &m) = 0;
    // The chosen file's full path, or nothing when the dialog was cancelled.
    virtual std::optional<QString> chooseFile(const FileDialog &d) = 0;
    // The system's print dialog for a document named title; when the user prints, paint draws
    // the document on the printer as set up there (paper size and all) and says whether it
    // could.
    enum class Printed
    {
        Cancelled, // the dialog was cancelled (or could not be shown)
        Done,
        Failed, // the printer did not start or the file could not be written
    };
    virtual Printed print(const QString &title,
                          const std::function<bool(QPagedPaintDevice &)> &paint) = 0;

    // The common boxes of the program.
    void refuse(const QString &title, const QString &text)
    {
        message({title, text, Buttons::Ok, Icon::Exclamation, Answer::Ok});
    }
    // "削除しますか？" style question: Yes and No, question icon, No preselected.
    bool askDelete(const QString &title, const QString &text)
    {
        return message({title, text, Buttons::YesNo, Icon::Question, Answer::No}) == Answer::Yes;
    }
};
