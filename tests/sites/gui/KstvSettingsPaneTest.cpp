/*
 * Drives a whole settings pane built on the fixture's manager and checks that the widgets, the
 * form behind them and the manager's stored rules stay in step. Edits are made on the widgets and
 * read from the form, then made on the form and read from the widgets; the two are joined by
 * control name, which finds the same control on both sides. The later tests go through the pane to
 * rate limits, schedules, the two rule tables, help popovers and number fields. Signals that Qt
 * sends only for a person's action are produced by key events, clicks or an explicit emit.
 */
#include "../SitesFixture.h"

#include "sites/KstvContextHelp.h"
#include "sites/gui/KstvRulesSitemapModel.h"
#include "sites/gui/KstvRulesTableModel.h"
#include "sites/gui/KstvSettingsPane.h"
#include "sites/gui/Manual.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableView>
#include <QToolButton>

namespace {

// Types as a person would: key presses (which send textEdited), then Return (editingFinished).
void typeAndReturn(QLineEdit* field, const QString& text)
{
    field->setFocus();
    // With everything selected, the first key replaces the old text, so typing PHPSESSID leaves
    // exactly that. An empty text sends no key and leaves the old text in place.
    field->selectAll();
    for (const QChar character : text) {
        // A line edit inserts the text an event carries, so the key code can stay 0. Calling
        // setText instead would not send textEdited.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(field, &press);
    }
    // Return sends editingFinished only if the field's validator, where it has one, accepts the
    // text.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
}

// Clicks the button that has this tag as its id in the matrix's button group. A failed ASSERT
// leaves only this helper, not the test that called it, so the test goes on to its own checks.
void clickCell(QWidget* matrix, int tag)
{
    auto* group = matrix->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->button(tag), nullptr);
    group->button(tag)->click();
}

// Returns the tag of the chosen cell. QButtonGroup gives -1 when no button is checked, so -2 tells
// a matrix without a group apart from one without a choice.
int checkedCell(QWidget* matrix)
{
    auto* group = matrix->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly);
    return group ? group->checkedId() : -2;
}

class SettingsPaneTest : public SitesFixture {
protected:
    // The pane is built from the manager here, before SetUp could run, so the base class must have
    // made the manager in its own constructor.
    SettingsPaneTest()
        : pane(*manager)
    {
    }

    // Finds a control by its form name and casts it to the expected widget class. A wrong name or
    // class records a failure and returns null; ASSERT cannot be used because the function returns
    // a value. Callers use the result directly, so the name and class must match.
    template <typename Widget> Widget* control(const char* name)
    {
        auto* widget = qobject_cast<Widget*>(pane.controlWidget(QString::fromLatin1(name)));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // As a member of the derived class the pane is destroyed before the base fixture, so the
    // manager it was built from outlives it.
    KstvSettingsPane pane;
};

}

// Every control of the form is on the pane, as the widget that suits its kind.
TEST_F(SettingsPaneTest, EveryControlHasAWidgetOfItsKind)
{
    for (const QString& name : form().controlNames()) {
        SCOPED_TRACE(name.toStdString());
        QWidget* widget = pane.controlWidget(name);
        ASSERT_NE(widget, nullptr);
        // There is no default branch: a kind added to the enum needs its own case here, or its
        // widgets are checked only for being present.
        switch (form().kind(name)) {
        case KstvSettingsForm::Kind::Checkbox:
            EXPECT_NE(qobject_cast<QCheckBox*>(widget), nullptr);
            break;
        case KstvSettingsForm::Kind::TextField:
            EXPECT_NE(qobject_cast<QLineEdit*>(widget), nullptr);
            break;
        case KstvSettingsForm::Kind::TextView:
            EXPECT_NE(qobject_cast<QPlainTextEdit*>(widget), nullptr);
            break;
        case KstvSettingsForm::Kind::Slider:
            EXPECT_NE(qobject_cast<QSlider*>(widget), nullptr);
            break;
        case KstvSettingsForm::Kind::PopUp:
            EXPECT_NE(qobject_cast<QComboBox*>(widget), nullptr);
            break;
        case KstvSettingsForm::Kind::Matrix:
            EXPECT_NE(widget->findChild<QButtonGroup*>(), nullptr);
            break;
        // A view is a plain container that is only shown or hidden, so being present is enough.
        case KstvSettingsForm::Kind::View:
            break;
        }
    }
}

// A person's edit reaches the form, for each kind of control.
TEST_F(SettingsPaneTest, WidgetEditReachesTheForm)
{
    // Each case pairs an edit with the question whether the form shows it. Both are closures that
    // run in the loop below, so nothing is edited while the table is being built.
    struct Case {
        const char* kind;
        std::function<void()> edit;
        std::function<bool()> formShowsIt;
    };
    const Case cases[] = {
        { "checkbox", [&] { control<QCheckBox>("imgButton")->click(); },
            [&] { return form().isOn(QStringLiteral("imgButton")); } },
        { "text field", [&] { typeAndReturn(control<QLineEdit>("sessidParam"), QStringLiteral("PHPSESSID")); },
            [&] { return form().text(QStringLiteral("sessidParam")) == QLatin1String("PHPSESSID"); } },
        { "text view",
            [&] { control<QPlainTextEdit>("orphanBlacklistField")->setPlainText(QStringLiteral("cgi-bin\ntmp")); },
            [&] { return form().text(QStringLiteral("orphanBlacklistField")) == QLatin1String("cgi-bin\ntmp"); } },
        { "slider", [&] { control<QSlider>("numberOfThreads")->setValue(7); },
            [&] { return form().sliderValue(QStringLiteral("numberOfThreads")) == 7; } },
        { "pop-up",
            [&] {
                auto* popUp = control<QComboBox>("scheduleCalendarIntervalWeekday");
                popUp->setCurrentIndex(2);
                // QComboBox sends activated only when a person picks an item, so after
                // setCurrentIndex the test sends it by hand. Index 2 has to read Wednesday, which
                // puts Monday at index 0.
                Q_EMIT popUp->activated(2);
            },
            [&] { return form().selectedTitle(QStringLiteral("scheduleCalendarIntervalWeekday")) == "Wednesday"; } },
        { "matrix", [&] { clickCell(pane.controlWidget(QStringLiteral("summaryReportFormat")), 1); },
            [&] { return form().selectedTag(QStringLiteral("summaryReportFormat")) == 1; } },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.kind);
        // The form must not show the value beforehand, or a control that starts with it would pass
        // without any edit arriving. The slider, for instance, must not start at 7.
        EXPECT_FALSE(testCase.formShowsIt());
        testCase.edit();
        EXPECT_TRUE(testCase.formShowsIt());
    }
}

// A change of the form (a site shown, a value the manager derives) reaches the widget, for each
// kind, including the enabled and hidden flags.
TEST_F(SettingsPaneTest, FormChangeReachesTheWidget)
{
    // The reverse of the table above: the change is made on the form and the question is put to
    // the widget.
    struct Case {
        const char* kind;
        std::function<void()> change;
        std::function<bool()> widgetShowsIt;
    };
    const Case cases[] = {
        { "checkbox", [&] { form().setOn(QStringLiteral("runJS"), true); },
            [&] { return control<QCheckBox>("runJS")->checkState() == Qt::Checked; } },
        { "text field", [&] { form().setText(QStringLiteral("timeoutField"), QStringLiteral("45")); },
            [&] { return control<QLineEdit>("timeoutField")->text() == QLatin1String("45"); } },
        { "text view", [&] { form().setText(QStringLiteral("orphanFileBlacklistField"), QStringLiteral("a\nb")); },
            [&] {
                return control<QPlainTextEdit>("orphanFileBlacklistField")->toPlainText() == QLatin1String("a\nb");
            } },
        { "slider", [&] { form().setSliderValue(QStringLiteral("numberOfThreads"), 30); },
            [&] { return control<QSlider>("numberOfThreads")->value() == 30; } },
        { "pop-up items and selection",
            [&] {
                form().setItems(QStringLiteral("languages"), { QStringLiteral("English"), QStringLiteral("German") });
                form().selectItemWithTitle(QStringLiteral("languages"), QStringLiteral("German"));
            },
            [&] {
                auto* popUp = control<QComboBox>("languages");
                // A count of 2 shows that the new items replaced the old list and were not added
                // to it.
                return popUp->count() == 2 && popUp->currentText() == QLatin1String("German");
            } },
        { "matrix", [&] { form().selectCellWithTag(QStringLiteral("reportType"), 2); },
            [&] { return checkedCell(pane.controlWidget(QStringLiteral("reportType"))) == 2; } },
        { "view hidden", [&] { form().setHidden(QStringLiteral("scheduleTimeView"), true); },
            [&] { return pane.controlWidget(QStringLiteral("scheduleTimeView"))->isHidden(); } },
        { "enabled", [&] { form().setEnabled(QStringLiteral("maxRPM"), false); },
            [&] { return !pane.controlWidget(QStringLiteral("maxRPM"))->isEnabled(); } },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.kind);
        // The same guard as for the edits: a widget that already shows the value would prove
        // nothing. The pane is not shown in this test, so the hidden case asks isHidden, which
        // reads the widget's own flag; isVisible would be false for every widget.
        EXPECT_FALSE(testCase.widgetShowsIt());
        testCase.change();
        EXPECT_TRUE(testCase.widgetShowsIt());
    }
}

// Only a person's click asks for a chooser: the form turning the switch on (a site shown) is not
// echoed back as an action.
TEST_F(SettingsPaneTest, ActionsFollowPeopleNotFormChanges)
{
    // The widget has to follow the form without reporting the change as a click, so the box is
    // checked and no chooser has been asked for.
    form().setOn(QStringLiteral("onFinishOpen"), true);
    EXPECT_TRUE(ui.choosers.isEmpty());
    EXPECT_EQ(control<QCheckBox>("onFinishOpen")->checkState(), Qt::Checked);

    // The switch is already on, so the first click turns it off and the second turns it on again.
    // The two together ask for one chooser.
    control<QCheckBox>("onFinishOpen")->click();
    control<QCheckBox>("onFinishOpen")->click();
    ASSERT_EQ(ui.choosers.size(), 1);
    EXPECT_EQ(ui.choosers.first(), KstvChooser::OnFinishOpenFile);

    auto* choose = pane.findChild<QPushButton*>(QStringLiteral("choose-onFinishSaveDirectory"));
    ASSERT_NE(choose, nullptr);
    choose->click();
    // The list still holds the chooser from the clicks above, so the new request is the last
    // entry, not the first.
    EXPECT_EQ(ui.choosers.last(), KstvChooser::SaveDirectory);
}

// A state other than 0 or 1 shows as mixed, never as on; a click makes it a plain on.
TEST_F(SettingsPaneTest, MixedCheckboxStateIsNotOn)
{
    // The form and Qt number the states differently. In the form 1 is on and 2 is mixed, while
    // Qt::PartiallyChecked is 1 and Qt::Checked is 2. Casting the form's 2 straight to a Qt state
    // would show the box as on.
    form().setState(QStringLiteral("trustInvalidCert"), 2);
    auto* box = control<QCheckBox>("trustInvalidCert");
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    box->click();
    EXPECT_EQ(form().state(QStringLiteral("trustInvalidCert")), 1);
    EXPECT_EQ(box->checkState(), Qt::Checked);
}

// Passwords are never shown in clear.
TEST_F(SettingsPaneTest, PasswordFieldsHideTheirText)
{
    for (const char* name : { "authenticationPassword", "ftppasswordField", "orphanftppasswordField" })
        EXPECT_EQ(control<QLineEdit>(name)->echoMode(), QLineEdit::Password) << name;
}

// The rate controls recalculate through the site manager and the pane shows the outcome.
TEST_F(SettingsPaneTest, RateControlsRecalculate)
{
    // Twelve threads that each wait 0.5 seconds make 12 / 0.5 = 24 requests a second, and 24 * 60
    // = 1440 a minute, the limit expected below. The thread count is set first because Return in
    // the delay field starts the calculation.
    form().setSliderValue(QStringLiteral("numberOfThreads"), 12);
    typeAndReturn(control<QLineEdit>("delayField"), QStringLiteral("0.5"));
    EXPECT_EQ(control<QCheckBox>("limitRPM")->checkState(), Qt::Checked);
    EXPECT_EQ(control<QLineEdit>("maxRPM")->text(), QStringLiteral("1440"));

    // This click turns the limit off. The delay goes back to 0, and the limit field shows 2000 and
    // can no longer be edited.
    control<QCheckBox>("limitRPM")->click();
    EXPECT_EQ(control<QLineEdit>("delayField")->text(), QStringLiteral("0"));
    EXPECT_EQ(control<QLineEdit>("maxRPM")->text(), QStringLiteral("2000"));
    EXPECT_FALSE(control<QLineEdit>("maxRPM")->isEnabled());

    // Moving the slider also has to update the separate field that displays its number.
    control<QSlider>("numberOfThreads")->setValue(9);
    EXPECT_EQ(control<QLineEdit>("numberOfThreadsDisplay")->text(), QStringLiteral("9"));
}

// Choosing weekly or monthly shows the views that schedule needs.
TEST_F(SettingsPaneTest, ScheduleKindShowsItsViews)
{
    QWidget* matrix = pane.controlWidget(QStringLiteral("scheduleCalendarIntervalMatrix"));
    // The pane is never shown here, so isVisible would be false throughout; isHidden tells which
    // views were hidden on purpose.
    const auto hidden = [&](const char* view) { return pane.controlWidget(QString::fromLatin1(view))->isHidden(); };
    // Tag 1 is weekly, 2 is monthly, and 0 needs no time at all. Going from 1 to 2 also shows that
    // the view of the previous choice is hidden again.
    clickCell(matrix, 1);
    EXPECT_FALSE(hidden("scheduleDayOfWeekView"));
    EXPECT_TRUE(hidden("scheduleDayOfMonthView"));
    EXPECT_FALSE(hidden("scheduleTimeView"));
    clickCell(matrix, 2);
    EXPECT_TRUE(hidden("scheduleDayOfWeekView"));
    EXPECT_FALSE(hidden("scheduleDayOfMonthView"));
    clickCell(matrix, 0);
    EXPECT_TRUE(hidden("scheduleTimeView"));
}

// Rules are added from the pane's own controls, edited in the table and deleted by selection.
TEST_F(SettingsPaneTest, RulesTableAddEditDelete)
{
    // Index 2 is the "Do not follow" rule and index 1 the "don't contain" reading. Both are
    // announced with activated, as a person's choice would be, so that the form has them before
    // the add button is pressed.
    auto* ruleList = control<QComboBox>("blacklistRulesRuleButton");
    ruleList->setCurrentIndex(2);
    Q_EMIT ruleList->activated(2);
    auto* contains = control<QComboBox>("blacklistRulesContainsButton");
    contains->setCurrentIndex(1);
    Q_EMIT contains->activated(1);
    typeAndReturn(control<QLineEdit>("blacklistRulesTextField"), QStringLiteral("/private/"));
    pane.findChild<QPushButton*>(QStringLiteral("addRule"))->click();

    // The stored rule is one string whose leading ! means does not contain. The table splits it
    // up: the ! becomes the wording in column 1, and column 2 shows /private/ without it.
    EXPECT_EQ(manager->getFollowBlacklistArray(), QStringList { QStringLiteral("!/private/") });
    EXPECT_TRUE(control<QLineEdit>("blacklistRulesTextField")->text().isEmpty());
    QAbstractItemModel* rules = pane.rulesTable()->model();
    ASSERT_EQ(rules->rowCount(), 1);
    EXPECT_EQ(rules->index(0, 0).data().toString(), QStringLiteral("Do not follow"));
    EXPECT_EQ(rules->index(0, 1).data().toString(), QStringLiteral("urls that don't contain:"));
    EXPECT_EQ(rules->index(0, 2).data().toString(), QStringLiteral("/private/"));
    // Column 0 is derived from the kind of rule and is not open to editing; the text in column 2
    // is edited below.
    EXPECT_FALSE(rules->flags(rules->index(0, 0)) & Qt::ItemIsEditable);

    // An edit keeps the rule a does-not-contain rule.
    ASSERT_TRUE(rules->setData(rules->index(0, 2), QStringLiteral("/secret/")));
    EXPECT_EQ(manager->getFollowBlacklistArray(), QStringList { QStringLiteral("!/secret/") });

    // The scope wording follows the content-search switch.
    control<QCheckBox>("blacklistCheckContentCheckBox")->click();
    EXPECT_EQ(rules->index(0, 1).data().toString(), QStringLiteral("urls and content that don't contain:"));

    auto* remove = pane.findChild<QPushButton*>(QStringLiteral("deleteRule"));
    remove->click(); // nothing selected: nothing deleted
    EXPECT_EQ(rules->rowCount(), 1);
    pane.rulesTable()->selectRow(0);
    remove->click();
    EXPECT_EQ(rules->rowCount(), 0);
    EXPECT_TRUE(manager->getFollowBlacklistArray().isEmpty());
}

// Sitemap rules: added with the defaults, texts edited in place, the match cell toggles.
TEST_F(SettingsPaneTest, SitemapRulesTable)
{
    pane.findChild<QPushButton*>(QStringLiteral("addSitemapRule"))->click();
    QAbstractItemModel* rules = pane.sitemapRulesTable()->model();
    ASSERT_EQ(rules->rowCount(), 1);
    EXPECT_EQ(rules->index(0, 0).data().toString(), QStringLiteral("edit_me"));
    EXPECT_EQ(rules->index(0, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    ASSERT_TRUE(rules->setData(rules->index(0, 0), QStringLiteral("blog")));
    // Whatever the view passes, a click on the match cell toggles it.
    ASSERT_TRUE(rules->setData(rules->index(0, 3), int(Qt::Unchecked), Qt::CheckStateRole));
    EXPECT_EQ(rules->index(0, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Reading the rule back from the manager shows that both edits reached the stored rules and
    // not just the table model.
    const QVariantMap rule = manager->getSitemapRules().value(0).toMap();
    EXPECT_EQ(rule.value(QStringLiteral("contains")).toString(), QStringLiteral("blog"));
    EXPECT_TRUE(rule.value(QStringLiteral("match")).toBool());

    pane.sitemapRulesTable()->selectRow(0);
    pane.findChild<QPushButton*>(QStringLiteral("deleteSitemapRule"))->click();
    EXPECT_EQ(rules->rowCount(), 0);
}

// Help buttons show their topic in a popover; a second one replaces the first.
TEST_F(SettingsPaneTest, OneHelpPopoverAtATime)
{
    pane.resize(900, 700);
    // A child widget counts as visible only while its parents are shown, so the pane has to be on
    // screen for the isVisible checks below.
    pane.show();
    QToolButton* threads = pane.helpButton(QStringLiteral("threads"));
    QToolButton* robots = pane.helpButton(QStringLiteral("robots"));
    ASSERT_NE(threads, nullptr);
    ASSERT_NE(robots, nullptr);

    threads->click();
    // QPointer turns null when its frame is deleted. The test can therefore ask about the first
    // popover after the second click, whether it was deleted or only hidden.
    QPointer<QFrame> first = pane.manual().popover();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(pane.manual().context(), QStringLiteral("Threads / timeout / delay"));

    robots->click();
    QPointer<QFrame> second = pane.manual().popover();
    ASSERT_FALSE(second.isNull());
    EXPECT_NE(first.data(), second.data());
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(pane.manual().context(), QStringLiteral("Robots"));
    // Sized for its text: 438 wide, one 17-point line per 55 characters plus the margins.
    const QString text = KstvContextHelp::topicForAction(QStringLiteral("robots"))->text;
    // The division drops the remainder, so a text of 120 characters counts 2 lines and gives a
    // height of 2 * 17 + 67 = 101.
    EXPECT_EQ(second->size(), QSize(438, int(text.size() / 55) * 17 + 67));
    pane.manual().closePopover();
}

// Every help button names a topic the help knows (or the login article).
TEST_F(SettingsPaneTest, HelpButtonsNameKnownTopics)
{
    // An empty list would let the loop below pass without checking a single button.
    ASSERT_FALSE(pane.helpActions().isEmpty());
    for (const QString& action : pane.helpActions())
        EXPECT_TRUE(KstvContextHelp::topicForAction(action) || KstvContextHelp::opensArticle(action))
            << action.toStdString();
}

// Letters typed in a number field are refused where they are typed, with a message; digits go
// through to the form.
TEST_F(SettingsPaneTest, NumberFieldsRefuseLetters)
{
    // The loop variable hides the fixture's control() helper, so the widget is looked up and cast
    // by hand.
    for (const char* control : { "timeoutField", "linksLimitField", "delayField" }) {
        auto* field = qobject_cast<QLineEdit*>(pane.controlWidget(QString::fromLatin1(control)));
        ASSERT_NE(field, nullptr) << control;
        field->setFocus();
        field->clear();
        for (const char* typed : { "4", "x", "2" }) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(typed));
            QApplication::sendEvent(field, &press);
        }
        // Of the keys 4, x and 2 only the digits stay. The message about the x must still be there
        // after the valid 2 that follows it.
        EXPECT_EQ(field->text(), "42") << control;
        EXPECT_FALSE(pane.inputProblem().isEmpty()) << control;
    }
}
