#pragma once
// The category panel catPicture1 of the main window and its dialog inpcategory: the panel
// edits two lists of up to 20 items each; only its Close writes them into the table and the
// item boxes. The category file gets what Close will write shortly after each edit already, so
// a crash with the panel open loses none of them.
//
// Registers on the main state: loadCategories (read the file named by CATEGORYFILE),
// FillCategoryBoxes (the item boxes of the input and the search panel, through their
// fillInputItemBoxes and fillSearchItemBoxes)
// and prepareCategoryPanel (fill the panel's lists before the frame moves it into the slot).

#include "categories/categorytable.h"
#include "forms/inpcategform.h"
#include "platform/services/timers.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class MainState;
class QLineEdit;
class QListWidget;
class QPushButton;
class FormLabel;
class WeekForm;

class CategoryPanel : public QObject
{
    Q_OBJECT
public:
    CategoryPanel(WeekForm &form, MainState &state, CategoryTable &table,
                  QObject *parent = nullptr);
    ~CategoryPanel() override;

    // The four titles of the dialog; they select what its OK does.
    static const QString changeMainTitle; // "入力項目の変更"
    static const QString addMainTitle;    // "入力項目の追加"
    static const QString changeSubTitle;  // "サブ項目の変更"
    static const QString addSubTitle;     // "サブ項目の追加"

    // The dialog while it is shown (it deletes itself when closed), else nullptr.
    InpCategForm *dialog() const { return m_dialog; }

    void loadCategories();
    void fillCategoryBoxes();
    void preparePanel();
    void closePanel();

private:
    // One of the two halves of the panel: main items or sub items.
    struct Half
    {
        QListWidget *list = nullptr;
        FormLabel *position = nullptr; // catLabel2 / catLabel10
        FormLabel *count = nullptr;    // catLabel3 / catLabel8
        QLineEdit *text = nullptr;     // catText1 / catText2
        QPushButton *change = nullptr, *remove = nullptr, *add = nullptr;
        QString changeTitle, addTitle;
        bool sub = false;
    };

    // The names of a half's controls in the window table.
    struct HalfNames
    {
        const char *list, *position, *count, *text, *change, *remove, *add;
    };
    static Half halfOf(const WeekForm &form, const HalfNames &names);
    void connectHalf(Half &h);
    void fillList(Half &h, const QList<QByteArray> &items);
    void updateCount(Half &h);
    void deselect(Half &h);
    void openDialog(Half &h, const QString &title, const QByteArray &text);
    void dialogOk();
    void removeItem(Half &h);
    void markChanged();
    bool isOpen() const;
    void autoSave();
    // The file CATEGORYFILE names now.
    QString categoryPath() const;
    // The table the panel opened with, its lists put in.
    CategoryTable editedTable() const;
    void reportSaveFailed(const QString &path, const QString &error);

    WeekForm &m_form;
    MainState &m_state;
    CategoryTable &m_table;
    Half m_main, m_sub;
    FormLabel *m_changed = nullptr; // catLabel35
    QPointer<InpCategForm> m_dialog;
    Half *m_dialogHalf = nullptr;
    // The table and its file as they were when the panel opened: what its edits are for.
    CategoryTable m_editBase;
    QString m_editPath;
    std::unique_ptr<OneShotTimer> m_autoSave; // from the services, so tests step it
    // A failed save after an edit has been reported; the next ones stay silent until one
    // succeeds or the panel closes.
    bool m_autoSaveQuiet = false;
};
