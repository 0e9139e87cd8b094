/*
 * Builds the tabbed settings pane of a site and keeps it in step with the site manager. A local
 * section builder lays out each tab from group boxes and labelled rows, taking nearly all input
 * widgets from the binder, which ties them to the form's controls by name. A person's edit goes
 * from widget to form and then through controlAction to the manager, while values the manager
 * derives return through the form into the widgets. The rule tables are not bound that way: their
 * models read the manager and have to be told to reload. The constructor builds the sections
 * first, because the number guards and the first reload need the widgets and models made there.
 */
#include "sites/gui/KstvSettingsPane.h"

#include "platform/CredentialStore.h"
#include "platform/Localiser.h"
#include "sites/KstvConfigManager.h"
#include "sites/KstvSettingsForm.h"
#include "sites/KstvSiteManagerUi.h"
#include "sites/gui/KstvRulesSitemapModel.h"
#include "sites/gui/KstvRulesTableModel.h"
#include "sites/gui/KstvSettingsBinder.h"
#include "sites/gui/Manual.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Decodes as UTF-8 because labels hold characters such as "…" and "–", which the Latin-1 decoding
// in name() would garble. The English text itself is what gets passed to the localiser.
QString tr8(const char* english) { return localised(QString::fromUtf8(english)); }
// For control names and help topics, which are plain ASCII identifiers and must not be localised.
QString name(const char* latin1) { return QString::fromLatin1(latin1); }

// Width of the rules table's scope column: the longer wording needs more room.
constexpr int scopeWidthWithContent = 220;
constexpr int scopeWidthUrlsOnly = 150;

// Builds one section: group boxes of labelled rows, each row optionally with a help button.
class SectionBuilder {
public:
    // The page has no parent until finish() puts it in a scroll area, so each builder must end
    // with finish(). The initialisers rely on m_page being declared before m_layout, since the
    // layout is built on the page.
    SectionBuilder(KstvSettingsBinder& binder, std::function<QToolButton*(const QString&, QWidget*)> help)
        : m_binder(binder)
        , m_help(std::move(help))
        , m_page(new QWidget)
        , m_layout(new QVBoxLayout(m_page))
    {
    }

    // Ends the section and hands the page to a new scroll area, which then owns it. The scroll
    // area has no parent yet; the tab widget takes it over in addSection(). Call it once, after
    // the last row.
    QWidget* finish()
    {
        // The stretch takes up spare height, so the group boxes stay together at the top of a tall
        // window instead of spreading out.
        m_layout->addStretch(1);
        auto* scroll = new QScrollArea;
        // Lets the page follow the width of the viewport; otherwise it would keep its own size and
        // the growing fields would not widen with the window.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(m_page);
        return scroll;
    }

    QVBoxLayout* pageLayout() const { return m_layout; }

    // Starts a new group; rows added afterwards go into it. There is no form layout before the
    // first call, so a group must come before any row. Only the pointer of helpAction is kept, so
    // it has to be a string literal or live as long as the builder.
    void group(const char* title, const char* helpAction = nullptr)
    {
        auto* box = new QGroupBox(tr8(title), m_page);
        m_form = new QFormLayout(box);
        m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        m_box = box;
        // The group's help button goes beside its first row that has none of its own.
        m_groupHelp = helpAction;
        // Adding the box does not touch the previous one, but m_form and m_box now point to the
        // new group, so an earlier group cannot be extended any more.
        m_layout->addWidget(box);
    }

    QWidget* currentBox() const { return m_box; }

    /// Three name and value fields side by side, one line each: the controls named by `keyPattern`
    /// and `valuePattern` with 1, 2 and 3 for "%1".
    void nameValuePairs(const char* keyPattern, const char* valuePattern)
    {
        // Counts from 1 because the control names do: "customHeaderKey%1" gives customHeaderKey1,
        // customHeaderKey2 and customHeaderKey3. The patterns must name text fields, as the casts
        // below are used without a check.
        for (int index = 1; index <= 3; ++index) {
            auto* pair = new QWidget(m_box);
            auto* line = new QHBoxLayout(pair);
            line->setContentsMargins(0, 0, 0, 0);
            auto* key = qobject_cast<QLineEdit*>(m_binder.makeWidget(QString::fromLatin1(keyPattern).arg(index), pair));
            key->setPlaceholderText(tr8("Name"));
            auto* value
                = qobject_cast<QLineEdit*>(m_binder.makeWidget(QString::fromLatin1(valuePattern).arg(index), pair));
            value->setPlaceholderText(tr8("Value"));
            line->addWidget(key, 1);
            line->addWidget(value, 2);
            // Goes through add() without a topic, so the first pair picks up the group's help
            // button and the other two get none.
            add(nullptr, pair, nullptr);
        }
    }

    /// A labelled control of the form.
    QWidget* field(const char* label, const char* control, const char* helpAction = nullptr)
    {
        // The binder picks the widget from the control's kind, so this works for text fields,
        // pop-ups and text views alike. A matrix needs its cells and goes through matrix()
        // instead.
        QWidget* widget = m_binder.makeWidget(name(control), m_box);
        add(label, widget, helpAction);
        return widget;
    }

    /// A password field: echo hidden.
    QLineEdit* password(const char* label, const char* control)
    {
        // The control must be of the text field kind, since the cast would give null for another
        // widget. The same holds for display(), and check() likewise needs a checkbox control.
        auto* field = qobject_cast<QLineEdit*>(m_binder.makeWidget(name(control), m_box));
        field->setEchoMode(QLineEdit::Password);
        add(label, field, nullptr);
        return field;
    }

    /// A read-only text field the site manager fills.
    QLineEdit* display(const char* label, const char* control)
    {
        auto* field = qobject_cast<QLineEdit*>(m_binder.makeWidget(name(control), m_box));
        // Read-only stops typing but not setText(), so the binder can still copy the form's value
        // into the field.
        field->setReadOnly(true);
        add(label, field, nullptr);
        return field;
    }

    QCheckBox* check(const char* text, const char* control, const char* helpAction = nullptr)
    {
        // The wording sits on the checkbox itself, so the row is added without a label and spans
        // both columns of the form layout.
        auto* box = qobject_cast<QCheckBox*>(m_binder.makeWidget(name(control), m_box));
        box->setText(tr8(text));
        add(nullptr, box, helpAction);
        return box;
    }

    QWidget* matrix(const char* label, const char* control, const QList<KstvSettingsBinder::Cell>& cells,
        const char* helpAction = nullptr)
    {
        // Cell tags become the ids of the radio buttons and are the values the form works with.
        // Titles can be reworded or reordered freely, but a changed tag selects a different value.
        QWidget* widget = m_binder.makeMatrix(name(control), cells, m_box);
        add(label, widget, helpAction);
        return widget;
    }

    /// Any widget in a labelled row, with a help button after it when there is a topic.
    void add(const char* label, QWidget* widget, const char* helpAction)
    {
        // A row with its own topic leaves the group's topic waiting for a later row. In "Blacklist
        // and whitelist" the first checkbox takes "blacklisting", the second brings "robots"
        // itself, and the table after them gets no button. A topic nobody took is dropped when the
        // next group starts.
        if (!helpAction) {
            helpAction = m_groupHelp;
            m_groupHelp = nullptr;
        }
        // What goes into the form layout: the widget itself, or a line holding the widget and its
        // help button. Callers keep their pointer to the widget, which stays valid because it is
        // only moved into the line.
        QWidget* shown = widget;
        if (helpAction) {
            auto* line = new QWidget(m_box);
            auto* layout = new QHBoxLayout(line);
            layout->setContentsMargins(0, 0, 0, 0);
            widget->setParent(line);
            // The stretch of 1 gives the spare width to the widget and leaves the help button at
            // its natural size.
            layout->addWidget(widget, 1);
            layout->addWidget(m_help(name(helpAction), line));
            shown = line;
        }
        if (label)
            m_form->addRow(tr8(label), shown);
        else
            m_form->addRow(shown);
    }

    /// A container bound to a view control (shown or hidden by the form) holding its own rows.
    QFormLayout* view(const char* control)
    {
        // Labels and fields of the inner layout become children of this container, so hiding it
        // hides whole rows. Binding the fields alone would leave their labels behind.
        auto* container = new QWidget(m_box);
        auto* inner = new QFormLayout(container);
        inner->setContentsMargins(0, 0, 0, 0);
        // After binding, the form's hidden flag decides whether the container is visible; callers
        // should not show or hide it themselves.
        m_binder.bind(name(control), container);
        m_form->addRow(container);
        return inner;
    }

    /// A field placed in an inner layout (a view's rows).
    QWidget* fieldIn(QFormLayout* layout, const char* label, const char* control)
    {
        // The parent comes from the layout, so the layout must already be installed on a widget,
        // as those from view() are. These rows bypass add() and therefore never take the group's
        // help button.
        QWidget* widget = m_binder.makeWidget(name(control), layout->parentWidget());
        layout->addRow(tr8(label), widget);
        return widget;
    }

private:
    KstvSettingsBinder& m_binder;
    std::function<QToolButton*(const QString&, QWidget*)> m_help;
    QWidget* m_page;
    QVBoxLayout* m_layout;
    QGroupBox* m_box = nullptr;
    QFormLayout* m_form = nullptr;
    const char* m_groupHelp = nullptr;
};

// A text field with a "Choose…" button that opens the site manager's chooser for it.
QWidget* withChooser(QWidget* field, KstvConfigManager& manager, KstvChooser chooser)
{
    // Reads the field's parent before the field is moved, so the line takes its place in the same
    // group box. The caller must add the returned line to the form, not the field.
    auto* line = new QWidget(field->parentWidget());
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    field->setParent(line);
    layout->addWidget(field, 1);
    auto* button = new QPushButton(tr8("Choose…"), line);
    // Uses the field's object name as it is at this moment; renaming the field later does not
    // rename the button.
    button->setObjectName(QStringLiteral("choose-") + field->objectName());
    // The line is the context object, so the connection ends with it. The manager is captured by
    // reference and must outlive the pane. The chooser is only opened here; no result is written
    // into the field by this code.
    QObject::connect(button, &QPushButton::clicked, line, [&manager, chooser] { manager.ui().showChooser(chooser); });
    layout->addWidget(button);
    return line;
}

}

// Without a manual the pane makes one of its own as a child. The manager is kept by reference, and
// the binder is tied to its form from the start, so both must outlive the pane.
KstvSettingsPane::KstvSettingsPane(KstvConfigManager& manager, Manual* manual, QWidget* parent)
    : QWidget(parent)
    , m_manager(manager)
    , m_binder(new KstvSettingsBinder(manager.form(), this))
    , m_manual(manual ? manual : new Manual(this))
{
    // Set before any widget is made, so no edit can arrive without a handler. The binder calls it
    // once the form already holds the new value.
    m_binder->setAction([this](const QString& control) { controlAction(m_manager, control); });

    m_sections = new QTabWidget(this);
    m_sections->setDocumentMode(true);
    m_passwordFileNote = new QLabel(this);
    m_passwordFileNote->setObjectName(QStringLiteral("passwordFileNote"));
    m_passwordFileNote->setWordWrap(true);
    m_passwordFileNote->setContentsMargins(8, 4, 8, 4);
    // Stays hidden until updatePasswordFileNote() finds a plain file in use.
    m_passwordFileNote->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_passwordFileNote);
    layout->addWidget(m_sections);

    addSection(buildScanSection(), tr8("Scan"));
    addSection(buildRulesSection(), tr8("Rules"));
    addSection(buildUrlsSection(), tr8("URLs"));
    addSection(buildAuthenticationSection(), tr8("Authentication"));
    addSection(buildSpellingSection(), tr8("Spelling"));
    addSection(buildSitemapSection(), tr8("Sitemap"));
    addSection(buildEndOfScanSection(), tr8("End of scan"));
    addSection(buildScheduleSection(), tr8("Schedule"));
    addSection(buildOrphanSection(), tr8("Orphan check"));

    // Has to follow the sections, because it looks the fields up by name among the bound widgets;
    // before that it would find none.
    guardNumberFields();

    // The rule tables follow the site shown and the content-search switch even when the window's
    // services do not forward `rulesChanged`.
    connect(&m_manager, &KstvConfigManager::siteDidSwitchTo, this, &KstvSettingsPane::reloadRules);
    // Showing a site reads its passwords, which is when the store finds out whether a keyring
    // answers at all.
    connect(&m_manager, &KstvConfigManager::siteDidSwitchTo, this, &KstvSettingsPane::updatePasswordFileNote);
    // A site may already be shown when the pane is made, in which case no switch signal would come
    // to set the note.
    updatePasswordFileNote();
    connect(&m_manager.form(), &KstvSettingsForm::changed, this, [this](const QString& control) {
        if (control == QLatin1String("blacklistCheckContentCheckBox"))
            reloadRules();
    });
    // Fills the tables and sets the column width for the state at opening; later calls come from
    // the signals above and from the add and delete buttons.
    reloadRules();
}

KstvSettingsPane::~KstvSettingsPane() = default;

void KstvSettingsPane::guardNumberFields()
{
    // Letters in a number field are refused as they are typed, with a word on what fits, rather
    // than read as 0 when the scan starts.
    const std::pair<const char*, bool> fields[]
        = { { "timeoutField", true }, { "delayField", true }, { "maxRPM", false }, { "linksLimitField", false },
              { "levelsLimitField", false }, { "occurrencesLimitField", false } };
    // The flag selects the pattern: true allows a decimal part, as for seconds, false allows whole
    // numbers only. A name without a bound line edit is passed over, so listing a control here
    // does not require that it exists.
    for (const auto& [control, decimal] : fields) {
        auto* edit = qobject_cast<QLineEdit*>(controlWidget(QString::fromLatin1(control)));
        if (!edit)
            continue;
        // Seconds take up to seven digits, then a point or comma with up to three more, so "0.5"
        // and "0,25" pass while "1.2345" is stopped at the last digit. Whole numbers stop at nine
        // digits, at most 999999999, which fits a 32-bit int. Every part is optional so that a
        // field can be emptied: QLineEdit reports finished editing only for text its validator
        // accepts, and a cleared field would otherwise go unreported.
        const QRegularExpression pattern(
            decimal ? QStringLiteral("\\s*\\d{0,7}([.,]\\d{0,3})?\\s*") : QStringLiteral("\\s*\\d{0,9}\\s*"));
        edit->setValidator(new QRegularExpressionValidator(pattern, edit));
        const QString message = decimal ? tr8("Numbers only: a number of seconds, such as 30 or 0.5.")
                                        : tr8("Numbers only: a whole number, such as 100.");
        // Emitted for a refused key press or paste; the field keeps its earlier text. The message
        // is also stored in m_inputProblem, so it remains after the tooltip has gone. It is placed
        // at the lower left corner of the field.
        connect(edit, &QLineEdit::inputRejected, this, [this, edit, message] {
            m_inputProblem = message;
            QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), message, edit);
        });
    }
}

void KstvSettingsPane::updatePasswordFileNote()
{
    // An empty path means that no plain file is used, and the note is then hidden. Its old text
    // may stay in the hidden label, as it is replaced before the note matters again.
    const QString file = m_manager.credentials().plainFilePath();
    m_passwordFileNote->setVisible(!file.isEmpty());
    if (!file.isEmpty())
        m_passwordFileNote->setText(
            tr8("No keyring answers: site passwords are kept in %1, a file only you can read.").arg(file));
}

QWidget* KstvSettingsPane::controlWidget(const QString& control) const { return m_binder->widget(control); }

// Runs the recalculation a control calls for, then the manager's general handling. Values the
// manager writes back into the form reach the widgets without being reported, so recalculating the
// delay from the rate does not set off the opposite calculation.
void KstvSettingsPane::controlAction(KstvConfigManager& manager, const QString& control)
{
    // The rules window's own controls only prepare the next rule; nothing to handle yet.
    if (control.startsWith(QLatin1String("blacklistRules")))
        return;
    // The edited control decides the direction: thread count, rate and rate switch lead to a new
    // delay, while an edited delay leads to a new rate. The control just edited is thus the input
    // and not the value being replaced.
    if (control == QLatin1String("numberOfThreads") || control == QLatin1String("maxRPM")
        || control == QLatin1String("limitRPM"))
        manager.recalcDelay(control);
    else if (control == QLatin1String("delayField"))
        manager.recalcRPM(control);
    else if (control == QLatin1String("languages"))
        manager.newLanguageSelected();
    else if (control == QLatin1String("dontDisplayArchiveDialogButton"))
        manager.archiveOptionsSheetOK();
    // Reached by the controls handled above as well, after their special step. Only the new-rule
    // controls skip it; blacklistCheckContentCheckBox and blacklistByRobotsTxtCheckBox do not
    // start with "blacklistRules" and do come here.
    manager.handleControl(control);
}

// Reloads both tables whichever kind of rule changed, then fits the scope column. Call it after
// each change made to the rules through the manager, as the models are not told otherwise by this
// code.
void KstvSettingsPane::reloadRules()
{
    if (m_rulesModel)
        m_rulesModel->reload();
    if (m_sitemapRulesModel)
        m_sitemapRulesModel->reload();
    updateRulesScopeWidth();
}

void KstvSettingsPane::updateRulesScopeWidth()
{
    if (!m_rulesTable)
        return;
    // Reads the switch from the form rather than from the checkbox, so the width is also right
    // when a newly shown site brings a different setting. It is set again at each reload, which
    // overrides a width dragged by hand.
    const bool content = m_manager.form().isOn(QStringLiteral("blacklistCheckContentCheckBox"));
    m_rulesTable->setColumnWidth(1, content ? scopeWidthWithContent : scopeWidthUrlsOnly);
}

void KstvSettingsPane::addSection(QWidget* content, const QString& title) { m_sections->addTab(content, title); }

// The topic serves both as the key passed to the manual and as part of the object name, so
// "threads" gives "help-threads". The button is passed along with the topic when clicked.
QToolButton* KstvSettingsPane::makeHelpButton(const QString& action, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(QStringLiteral("?"));
    button->setAutoRaise(true);
    button->setObjectName(QStringLiteral("help-") + action);
    button->setToolTip(tr8("Help"));
    button->setAccessibleName(tr8("Help"));
    connect(button, &QToolButton::clicked, this, [this, action, button] { m_manual->showTopic(action, button); });
    // Several rows may share a topic; the first button is the one the pane reports.
    if (!m_helpButtons.contains(action))
        m_helpButtons.insert(action, button);
    return button;
}

QWidget* KstvSettingsPane::buildScanSection()
{
    // The builder lives only for this function, while the widgets it makes live on in the page.
    // Help buttons are made through the pane so that it can register them and connect them to its
    // manual.
    SectionBuilder rows(
        *m_binder, [this](const QString& action, QWidget* parent) { return makeHelpButton(action, parent); });

    rows.group("Speed", "threads");
    // Slider and number share one row, so they are made directly with the binder and wrapped by
    // hand. The row has no topic of its own and is the group's first, so it gets the "threads"
    // help button.
    auto* threads = new QWidget(rows.currentBox());
    auto* threadsLine = new QHBoxLayout(threads);
    threadsLine->setContentsMargins(0, 0, 0, 0);
    QWidget* slider = m_binder->makeWidget(QStringLiteral("numberOfThreads"), threads);
    QWidget* threadsShown = m_binder->makeWidget(QStringLiteral("numberOfThreadsDisplay"), threads);
    // The number only shows the thread count; the slider beside it is where a person changes it.
    qobject_cast<QLineEdit*>(threadsShown)->setReadOnly(true);
    threadsShown->setMaximumWidth(60);
    threadsLine->addWidget(slider, 1);
    threadsLine->addWidget(threadsShown);
    rows.add("Requests at once:", threads, nullptr);
    rows.field("Time-out (seconds):", "timeoutField");
    rows.field("Delay between requests (seconds):", "delayField");
    rows.check("Limit the request rate", "limitRPM");
    rows.field("Maximum requests per minute:", "maxRPM");

    rows.group("Limits");
    rows.field("Stop after this many links:", "linksLimitField", "linkslimit");
    rows.field("Levels deep from the starting page:", "levelsLimitField", "levelslimit");
    rows.check("Limit the occurrences stored per link", "limitOccurrencesCheckbox", "occurrenceslimit");
    rows.field("Occurrences per link:", "occurrencesLimitField");

    rows.group("What to check");
    rows.check("Check images", "imgButton", "images");
    rows.check("Load images (real sizes)", "loadImgButton", "loadImages");
    rows.check("Check linked files (css, javascript…)", "linkedFilesButton", "linkedfiles");
    rows.check("Check form submission addresses", "formActions", "formactions");
    rows.check("Check links in PDF documents", "parsePDFs", "linksinpdfs");
    rows.check("Run JavaScript before reading links", "runJS", "renderjs");
    rows.check("Analyse keywords", "countKeywords", "keywords");
    rows.check("Flag empty links and # placeholders as bad", "hashIsBad", "missing");

    rows.group("What to follow");
    rows.check("Check the starting page only", "followButton");
    rows.check("Internal links only", "sitemapOnly", "internal");
    rows.check("Don't follow nofollow links", "nofollowCheckbox", "nofollow");

    rows.group("Archive", "archive");
    rows.check("Archive pages while scanning", "archiveButton");
    rows.check("Remember the archive location", "dontDisplayArchiveDialogButton");
    return rows.finish();
}

QWidget* KstvSettingsPane::buildRulesSection()
{
    SectionBuilder rows(
        *m_binder, [this](const QString& action, QWidget* parent) { return makeHelpButton(action, parent); });

    rows.group("Blacklist and whitelist", "blacklisting");
    rows.check("Search page content as well as URLs", "blacklistCheckContentCheckBox");
    rows.check("Observe robots.txt", "blacklistByRobotsTxtCheckBox", "robots");

    // The model is a child of the pane, since a view does not own the model set on it.
    m_rulesModel = new KstvRulesTableModel(m_manager, this);
    m_rulesTable = new QTableView(rows.currentBox());
    m_rulesTable->setObjectName(QStringLiteral("rulesTable"));
    m_rulesTable->setModel(m_rulesModel);
    m_rulesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rulesTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rulesTable->verticalHeader()->hide();
    m_rulesTable->horizontalHeader()->setStretchLastSection(true);
    m_rulesTable->setMinimumHeight(160);
    rows.add(nullptr, m_rulesTable, nullptr);

    // The new rule: which list, contains or not, and the text; added with the button or Return.
    auto* newRule = new QWidget(rows.currentBox());
    auto* newRuleLine = new QHBoxLayout(newRule);
    newRuleLine->setContentsMargins(0, 0, 0, 0);
    // These three widgets read as a sentence: which list, "URLs that", contains or not, and then
    // the text. As their names start with "blacklistRules", edits to them go no further than the
    // form until a rule is added.
    newRuleLine->addWidget(m_binder->makeWidget(QStringLiteral("blacklistRulesRuleButton"), newRule));
    newRuleLine->addWidget(new QLabel(tr8("URLs that"), newRule));
    newRuleLine->addWidget(m_binder->makeWidget(QStringLiteral("blacklistRulesContainsButton"), newRule));
    auto* ruleText = qobject_cast<QLineEdit*>(m_binder->makeWidget(QStringLiteral("blacklistRulesTextField"), newRule));
    ruleText->setPlaceholderText(tr8("part of a URL, * for any characters, $ for the end"));
    newRuleLine->addWidget(ruleText, 1);
    auto* add = new QPushButton(tr8("Add rule"), newRule);
    add->setObjectName(QStringLiteral("addRule"));
    auto* remove = new QPushButton(tr8("Delete rule"), newRule);
    remove->setObjectName(QStringLiteral("deleteRule"));
    newRuleLine->addWidget(add);
    newRuleLine->addWidget(remove);
    rows.add(nullptr, newRule, nullptr);

    // One handler for the button and the Return key. The reload is done here because the pane does
    // not rely on being told about the manager's change.
    const auto addRule = [this] {
        m_manager.addBlacklistRule();
        reloadRules();
    };
    connect(add, &QPushButton::clicked, this, addRule);
    connect(ruleText, &QLineEdit::returnPressed, this, addRule);
    connect(remove, &QPushButton::clicked, this, [this] {
        // Single selection means at most one row, and without one the click does nothing. The row
        // number is used as the rule's index, so the model must list rules in the manager's order,
        // without sorting or filtering.
        const QModelIndexList selected = m_rulesTable->selectionModel()->selectedRows();
        if (selected.isEmpty())
            return;
        m_manager.deleteBlacklistRule(selected.first().row());
        reloadRules();
    });
    return rows.finish();
}

QWidget* KstvSettingsPane::buildUrlsSection()
{
    SectionBuilder rows(
        *m_binder, [this](const QString& action, QWidget* parent) { return makeHelpButton(action, parent); });

    rows.group("Addresses");
    rows.check("Ignore query strings", "qsButton", "querystring");
    rows.check("Ignore the session id parameter", "ignoreSessid", "sessid");
    rows.field("Session id parameter:", "sessidParam");
    rows.check("Treat addresses with and without a trailing slash as one", "slashButton", "trailingSlash");
    rows.check("Treat the host with and without \"www.\" as one", "subdomainButton", "subdomain");
    rows.check("The starting URL without an extension is a page, not a folder", "wordpressUrls", "wordpressthing");
    rows.field("Default file name of a local folder:", "defaultLocalFileName", "localdefault");

    rows.group("Security");
    rows.check("Trust invalid server certificates", "trustInvalidCert", "trustinvalid");

    rows.group("Custom header fields", "customheaders");
    // Makes customHeaderKey1 to customHeaderKey3, each beside the customHeaderValue of the same
    // number; the "customheaders" help button lands on the first pair.
    rows.nameValuePairs("customHeaderKey%1", "customHeaderValue%1");
    return rows.finish();
}

QWidget* KstvSettingsPane::buildAuthenticationSection()
{
    SectionBuilder rows(
        *m_binder, [this](const QString& action, QWidget* parent) { return makeHelpButton(action, parent); });

    rows.group("Log in", "authentication");
    rows.check("Attempt authentication by sending username and password", "attemptAuthenticate");
    rows.field("Username:", "authenticationUsername");
    // Uses password() because the binder makes an ordinary line edit for any text field; the echo
    // mode is set only there. The two login form names below are not secrets and stay readable.
    rows.password("Password:", "authenticationPassword");
    rows.field("Username field name of the login form:", "authenticationUsernameFieldName");
    rows.field("Password field name of the login form:", "authenticationPasswordFieldName");
    rows.check("Send the login form's security token", "securityToken");

    rows.group("Cookies");
    rows.check("Handle cookies", "handleCookies", "cookie");

    rows.group("Custom post fields", "customposts");
    rows.nameValuePairs("customPostKey%1", "customPostValue%1");
    return rows.finish();
}

QWidget* KstvSettingsPane::buildSpellingSection()
{
    SectionBuilder rows(
        *m_binder, [this](const QString& action, QWidget* parent) { return makeHelpButton(action, parent); });
    rows.group("Spelling and grammar", "spellcheck");
    rows.check("Check spelling", "checkSpellingButton");
    rows.check("Check grammar", "checkGrammarButton");
    // A change here also reaches the manager's newLanguageSelected() by way of controlAction().
    rows.field("Language:", "languages");
    return rows.finish();
}

QWidget* KstvSettingsPane::buildSitemapSection()
{
    SectionBuilder rows(
        *m_binder, [this](const QString& action, QWidget* parent) { return makeHelpButton(action, parent); });

    rows.group("Sitemap rules", "lastmod");
    m_sitemapRulesModel = new KstvRulesSitemapModel(m_manager, this);
    m_sitemapRulesTable = new QTableView(rows.currentBox());
    m_sitemapRulesTable->setObjectName(QStringLiteral("sitemapRulesTable"));
    m_sitemapRulesTable->setModel(m_sitemapRulesModel);
    m_sitemapRulesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_sitemapRulesTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sitemapRulesTable->verticalHeader()->hide();
    // Column 0 takes the spare width here, unlike the rules table, where the last column does.
    m_sitemapRulesTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_sitemapRulesTable->setMinimumHeight(140);
    rows.add(nullptr, m_sitemapRulesTable, nullptr);

    auto* buttons = new QWidget(rows.currentBox());
    auto* line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);
    auto* add = new QPushButton(tr8("Add sitemap rule"), buttons);
    add->setObjectName(QStringLiteral("addSitemapRule"));
    auto* remove = new QPushButton(tr8("Delete sitemap rule"), buttons);
    remove->setObjectName(QStringLiteral("deleteSitemapRule"));
    line->addStretch(1);
    line->addWidget(add);
    line->addWidget(remove);
    rows.add(nullptr, buttons, nullptr);
    connect(add, &QPushButton::clicked, this, [this] {
        m_manager.addSitemapRule();
        reloadRules();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        const QModelIndexList selected = m_sitemapRulesTable->selectionModel()->selectedRows();
        if (selected.isEmpty())
            return;
        // As with the blacklist, the row number is the rule's index in the manager, so row order
        // and rule order must agree.
        m_manager.deleteSitemapRule(selected.first().row());
        reloadRules();
    });

    rows.group("Sitemap upload (FTP)", "robotsSitemap");
    rows.field("Server:", "ftpserverField");
    rows.field("Port:", "ftpPortField");
    rows.field("Username:", "ftpusernameField");
    rows.password("Password:", "ftppasswordField");
    rows.field("Directory:", "ftpdirectoryField");
    rows.check("Use TLS", "ftpUsesTLS");
    return rows.finish();
}

QWidget* KstvSettingsPane::buildEndOfScanSection()
{
    SectionBuilder rows(
        *m_binder, [this](const QString& action, QWidget* parent) { return makeHelpButton(action, parent); });

    rows.group("When the scan ends", "finishctions");
    rows.check("Show an alert", "onFinishAlert");
    rows.check("Open a file", "onFinishOpen");
    // The field is made with the current box as parent, wrapped with its button by withChooser(),
    // and only then added as a row. A topic given here would put the help button after the chooser
    // button.
    rows.add("File to open:",
        withChooser(m_binder->makeWidget(QStringLiteral("onFinishOpenFile"), rows.currentBox()), m_manager,
            KstvChooser::OnFinishOpenFile),
        nullptr);

    rows.group("Reports");
    rows.check("Save the summary report", "onFinishSaveSummary");
    rows.check("Save the bad links", "onFinishSaveBadLinks");
    rows.check("Save the SEO report", "onFinishSaveSEO");
    rows.add("Save in folder:",
        withChooser(m_binder->makeWidget(QStringLiteral("onFinishSaveDirectory"), rows.currentBox()), m_manager,
            KstvChooser::SaveDirectory),
        nullptr);
    // The report tags start at 1 and the format tags below at 0. Keep each set as it is, because
    // the tag and not the position is what the form holds.
    rows.matrix("Report:", "reportType", { { 1, tr8("Full report") }, { 2, tr8("Summary report") } });
    rows.matrix("Format:", "summaryReportFormat", { { 0, tr8("HTML") }, { 1, tr8("PDF") } });

    rows.group("Sitemap", "sitemapFilenameOption");
    rows.check("Save the XML sitemap", "onFinishSaveSitemap");
    auto* sitemapPath
        = qobject_cast<QLineEdit*>(m_binder->makeWidget(QStringLiteral("onFinishSitemapFilepath"), rows.currentBox()));
    // The path can't be typed, only picked with the chooser. display() is not used because it
    // would add the bare field as a row before the chooser button could be put beside it.
    sitemapPath->setReadOnly(true);
    rows.add("Sitemap file:", withChooser(sitemapPath, m_manager, KstvChooser::SitemapFile), nullptr);
    rows.check("Upload the sitemap by FTP", "onFinishFTPSitemap");
    rows.display("Upload server:", "onFinishSitemapFTPServer");

    rows.group("Notify");
    rows.check("Send an email", "onFinishSendEmail");
    rows.field("Email address:", "onFinishEmailAddress");
    rows.check("Send a message", "onFinishSendiMessage");
    rows.field("Message address:", "onFinishiMessageAddress");
    return rows.finish();
}

QWidget* KstvSettingsPane::buildScheduleSection()
{
    SectionBuilder rows(
        *m_binder, [this](const QString& action, QWidget* parent) { return makeHelpButton(action, parent); });

    rows.group("Scheduled scan", "schedule");
    rows.matrix("Repeat:", "scheduleCalendarIntervalMatrix",
        { { 0, tr8("Never") }, { 1, tr8("Weekly") }, { 2, tr8("Monthly") } });
    // Each part of the schedule sits in its own view container, so the form can show or hide day
    // of week, day of month and time separately. The Repeat row stays outside them and remains
    // reachable whatever is hidden.
    QFormLayout* weekly = rows.view("scheduleDayOfWeekView");
    rows.fieldIn(weekly, "Day of the week:", "scheduleCalendarIntervalWeekday");
    QFormLayout* monthly = rows.view("scheduleDayOfMonthView");
    rows.fieldIn(monthly, "Day of the month:", "scheduleCalendarIntervalDay");
    QFormLayout* time = rows.view("scheduleTimeView");
    rows.fieldIn(time, "Hour (0–23):", "scheduleCalendarIntervalHours");
    rows.fieldIn(time, "Minute:", "scheduleCalendarIntervalMinutes");
    return rows.finish();
}

QWidget* KstvSettingsPane::buildOrphanSection()
{
    SectionBuilder rows(
        *m_binder, [this](const QString& action, QWidget* parent) { return makeHelpButton(action, parent); });

    rows.group("Where the site's files are");
    rows.matrix("Check:", "orphanFTPorLocal", { { 0, tr8("Over FTP") }, { 1, tr8("A local folder") } });
    rows.field("Starting file:", "orphanlocalStartingFile", "orphanStartingFile");

    // An ordinary group, not a view() container, so no hidden flag is bound to the group as a
    // whole, whichever place to check is chosen above.
    rows.group("FTP");
    rows.matrix("Method:", "orphanftpMethod", { { 0, tr8("FTP") }, { 1, tr8("SFTP") } });
    rows.field("Server:", "orphanftpserverField");
    rows.field("Port:", "orphanftpPort");
    rows.field("Username:", "orphanftpusernameField");
    rows.password("Password:", "orphanftppasswordField");
    rows.field("Directory:", "orphanftpdirectoryField");
    rows.field("Listings at once:", "orphanftpthreads");

    rows.group("Ignore", "orphanIgnoreList");
    // Goes through field(), which makes no cast, so the binder can supply a multi-line widget if
    // the control's kind asks for one. This first row also takes the group's help button.
    rows.field("Folders to ignore (one per line):", "orphanBlacklistField");
    rows.field("Files to ignore (one per line):", "orphanFileBlacklistField");
    return rows.finish();
}

#include "moc_KstvSettingsPane.cpp"
