#pragma once
#include "platform/services/prompter.h"

#include <QMessageBox>
#include <QPointer>
#include <memory>

class QAbstractFileIconProvider;
class QFileDialog;
class QWidget;

// Message boxes over QMessageBox, file dialogs over QFileDialog, printing over QPrintDialog. The
// file dialogs of one prompter remember the file name last chosen in any of them and open in the
// current folder; choosing a file makes its folder the current folder. A file dialog tells files by
// their kind and name only: it never opens one to see what it holds, so a device, a FIFO or a
// kernel file (/proc/kmsg) that blocks on reading cannot hang it.
class QtPrompter : public Prompter
{
public:
    explicit QtPrompter(QWidget *parent = nullptr);
    ~QtPrompter() override;

    void setParentWindow(QWidget *parent) { m_parent = parent; }
    // Once the display is gone nothing can be shown: every box answers with its preselected
    // button and every file or print dialog as cancelled, without a window.
    void setUnattended() { m_unattended = true; }

    Answer message(const Message &m) override;
    std::optional<QString> chooseFile(const FileDialog &d) override;
    Printed print(const QString &title,
                  const std::function<bool(QPagedPaintDevice &)> &paint) override;

    // The file name the next dialog without an initial file starts with.
    QString rememberedFileName() const { return m_lastName; }

    // Sets up a box or a dialog as message() and chooseFile() show it, without showing it.
    static void configure(QMessageBox &box, const Message &m);
    void configure(QFileDialog &dialog, const FileDialog &d) const;

    static QMessageBox::StandardButtons standardButtons(Buttons b);
    static QMessageBox::Icon standardIcon(Icon i);
    static QMessageBox::StandardButton standardButton(Answer a);
    // The answer for a pressed button; a box closed otherwise gives its escape answer.
    static Answer answerFor(QMessageBox::StandardButton pressed, Buttons b);
    static Answer escapeAnswer(Buttons b);

private:
    QPointer<QWidget> m_parent;
    std::unique_ptr<QAbstractFileIconProvider> m_icons;
    QString m_lastName;
    bool m_unattended = false;
};
