#pragma once
// What the settings dialog `setform` does: it shows the settings of velda.ini and changes
// them in place, at the moment the user changes a control; there is no OK and no Cancel.
// Nothing here writes the settings file: the values reach it at the next unload of the main
// window. The main window's frame opens the dialog and takes it back when it closes; the
// application attaches this object to the dialog as it opens.
//
// Uses from the main state: the settings, the prompter (file dialogs, refusals) and
// loadCategories (the category table is read again when the category file changes).

#include "base/statetext.h"
#include "settings/settings.h"

#include <QObject>
#include <QString>
#include <array>
#include <memory>

class FormLabel;
class FormShape;
class MainState;
class Option3D;
class QLineEdit;
class QPushButton;
class SetForm;

class SettingsDialog : public QObject
{
    Q_OBJECT
public:
    // programFolder is shown as the current folder (the one that holds velda.ini).
    SettingsDialog(SetForm &form, MainState &state, QString programFolder,
                   QObject *parent = nullptr);
    ~SettingsDialog() override;

    // The load steps, in their order: the scheme colour, the version text, the schedule file
    // and the program folder, the four file names (each one that is not empty runs its change
    // step, so the category table is read again), the title, the option of each group that
    // equals its setting (running its choice step), the lead time.
    void load();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A file name of the dialog: a label under its heading and the button that changes it.
    struct FileChoice
    {
        FormLabel *label = nullptr;
        // The label's text as bytes: a name read from the file goes back unchanged, even
        // where code page 932 would not decode and encode it to the same bytes.
        StateText text;
        QByteArray Settings::*value = nullptr;
        QString extension;
        QString filter;
        bool reloadsCategories = false;
    };
    enum class Group
    {
        Colour,
        Position,
        Chime,
        Start
    };

    void connectFileChoice(FileChoice &f, const char *button, const char *label);
    void chooseFile(FileChoice &f);
    void setFileName(FileChoice &f, const QByteArray &name);
    void connectGroup(Group g, const char *name, int count);
    void selectFromSetting(Group g, const char *name, int count, const QByteArray &value);
    void choose(Group g, Option3D *option);
    void applyColour(quint32 colour);
    void leadTimeChanged();
    void titleEdited();
    bool leadTimeKey(QEvent *event);

    SetForm &m_form;
    MainState &m_state;
    Settings &m_settings;
    QString m_programFolder;
    // Label10 phone book, Label14 categories, Label5 reminder sound, Label6 chime sound.
    std::array<std::unique_ptr<FileChoice>, 4> m_files;
    QLineEdit *m_leadTime = nullptr;     // Text1
    QLineEdit *m_title = nullptr;        // Text2
    QPushButton *m_chimeSound = nullptr; // Command5
    FormShape *m_preview = nullptr;      // Shape1
    FormLabel *m_marker = nullptr;       // Label1, "TIME"
    FormLabel *m_product = nullptr;      // Label19
};
