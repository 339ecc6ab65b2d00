#pragma once
#include "platform/services/prompter.h"

#include <QMessageBox>
#include <QPointer>

class QFileDialog;
class QWidget;

// Message boxes over QMessageBox and file dialogs over QFileDialog. The file dialogs of one
// prompter remember the file name last chosen in any of them and open in the current folder;
// choosing a file makes its folder the current folder.
class QtPrompter : public Prompter
{
public:
    explicit QtPrompter(QWidget *parent = nullptr);

    void setParentWindow(QWidget *parent) { m_parent = parent; }
    // Once the display is gone nothing can be shown: every box answers with its preselected
    // button and every file dialog as cancelled, without a window.
    void setUnattended() { m_unattended = true; }

    Answer message(const Message &m) override;
    std::optional<QString> chooseFile(const FileDialog &d) override;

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
    QString m_lastName;
    bool m_unattended = false;
};
