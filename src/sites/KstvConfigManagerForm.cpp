// The settings form role of the site manager: copying a site into the form and the form back
// into the site.

#include "sites/KstvConfigManager.h"

#include "platform/CredentialStore.h"
#include "platform/Defaults.h"
#include "platform/Log.h"
#include "sites/KstvSettingsForm.h"
#include "sites/KstvSiteKeys.h"
#include "sites/KstvSiteManagerUi.h"
#include "sites/KstvSiteSettings.h"
#include "sites/KstvSitesCollection.h"

#include <QFileInfo>
#include <QUrl>

namespace {

// The tables in KstvSiteKeys hold plain char text, while the form and the site maps take QString.
QString latin(const char* text) { return QString::fromLatin1(text); }

// Adds a slash only where one is missing: "/maps" and "/maps/" with "a.xml" both give
// "/maps/a.xml". If either part is empty the other is returned alone, without a slash.
QString joinedPath(const QString& directory, const QString& file)
{
    if (directory.isEmpty())
        return file;
    if (file.isEmpty())
        return directory;
    return directory.endsWith(QLatin1Char('/')) ? directory + file : directory + QLatin1Char('/') + file;
}

QString numberText(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::Double)
        return QString::number(value.toDouble());
    return value.toString();
}

}

// The counterpart of synchronise, which later reads the same controls back. A control saved there
// should also be set here, or the value of the site shown before would be written into this one.
// The steps run in order because some read back what earlier ones put into the form.
void KstvConfigManager::implementSettingsFromDictionary(const QVariantMap& site)
{
    KstvSettingsForm& form = *m_form;
    const QString siteId = KstvSiteSettings::idOf(site);

    // 1. Rule lists.
    for (size_t list = 0; list < KstvSiteKeys::ruleLists.size(); ++list)
        m_ruleLists[list] = KstvSiteSettings::ruleListFromText(site.value(latin(KstvSiteKeys::ruleLists[list])));

    // 2. Requests in flight, clamped to the slider.
    const QString threads = QStringLiteral("numberOfThreads");
    // Clamped in 64 bits before the cast to int, so that a very large stored number can't wrap
    // around. On a slider from 1 to 40 a stored 100 becomes 40. std::clamp needs the minimum not
    // to exceed the maximum.
    form.setSliderValue(threads,
        int(std::clamp<qint64>(KstvSiteSettings::integerOf(site.value(threads)), form.sliderMinimum(threads),
            form.sliderMaximum(threads))));
    // Reads the slider back, so the display shows the clamped number and not the stored one.
    form.setText(QStringLiteral("numberOfThreadsDisplay"), QString::number(form.sliderValue(threads)));

    // 3. Time-out and request rate.
    form.setText(
        QStringLiteral("timeoutField"), KstvSiteSettings::timeoutOnLoad(site.value(QStringLiteral("timeout"))));
    const QVariant delay = site.value(QStringLiteral("delay"));
    form.setText(QStringLiteral("delayField"), delay.isValid() ? numberText(delay) : QStringLiteral("0.0"));
    const QVariant maxRPM = site.value(QStringLiteral("maxRPM"));
    form.setText(QStringLiteral("maxRPM"), maxRPM.isValid() ? numberText(maxRPM) : QStringLiteral("2000"));
    form.setOn(QStringLiteral("limitRPM"), site.value(QStringLiteral("limitRPM")).toBool());
    // Applies to a site that has a delay but no stored rate. Both fields are filled by now, the
    // rate with "2000". A stored rate is left alone.
    if (delay.isValid() && !maxRPM.isValid())
        recalcRPM(QStringLiteral("implementSettingsFromDictionary"));
    form.setEnabled(QStringLiteral("maxRPM"), form.isOn(QStringLiteral("limitRPM")));

    // 4, 5, 9. Switches, texts and matrices.
    for (const auto& entry : KstvSiteKeys::checkboxes)
        form.setOn(latin(entry.control), site.value(latin(entry.key)).toBool());
    // Called once the switches are set, to refresh the rules display. This name is none of those
    // that open a chooser, so loading a site brings up no panel here.
    handleControl(QStringLiteral("blacklistCheckContentCheckBox"));
    for (const auto& entry : KstvSiteKeys::texts) {
        // isValid separates a missing key from an empty text. Only a missing key gets the table's
        // fallback, so a field the user has emptied stays empty on the next load.
        const QVariant value = site.value(latin(entry.key));
        form.setText(latin(entry.control), value.isValid() ? value.toString() : latin(entry.fallback));
    }
    for (const auto& entry : KstvSiteKeys::textViews) {
        const QVariant value = site.value(latin(entry.key));
        form.setText(latin(entry.control), value.isValid() ? value.toString() : latin(entry.fallback));
    }
    // The marks belong to the site shown before. Left in place, they would keep synchronise from
    // clearing a password of this site.
    m_unreadPasswordControls.clear();
    for (const auto& entry : KstvSiteKeys::passwords) {
        // A plain value the store has not taken yet is the newest word on that password.
        const QString plain = site.value(latin(entry.key)).toString();
        if (!plain.isEmpty()) {
            form.setText(latin(entry.control), plain);
            continue;
        }
        // A failed read shows as an empty field, just like a site without a password. The mark set
        // below lets synchronise tell the two apart.
        const Result<QString> stored = credentials().readPassword(siteId, latin(entry.key));
        form.setText(latin(entry.control), stored.valueOr(QString()));
        if (!stored.ok())
            m_unreadPasswordControls.insert(latin(entry.control));
    }
    for (const auto& entry : KstvSiteKeys::matrices) {
        // A stored tag of 0 is a valid choice and is kept; only a missing key gets fallbackTag.
        const QVariant value = site.value(latin(entry.key));
        form.selectCellWithTag(
            latin(entry.control), value.isValid() ? int(KstvSiteSettings::integerOf(value)) : entry.fallbackTag);
    }

    // 6. The second display of the sitemap upload server.
    form.setText(QStringLiteral("onFinishSitemapFTPServer"), form.text(QStringLiteral("ftpserverField")));

    // 7. Sitemap rules and the sitemap file; the import's keys win over the form's own.
    m_sitemapRules.clear();
    for (const QVariant& rule : site.value(QStringLiteral("sitemapRules")).toList())
        m_sitemapRules.append(rule.toMap());
    // The presence of the imported key decides, not its content: an imported key with empty text
    // still wins over a filled key of the form's own.
    const auto pick = [&site](const char* imported, const char* own) {
        if (site.contains(latin(imported)))
            return site.value(latin(imported)).toString();
        return site.value(latin(own)).toString();
    };
    // The two parts are kept in members because the form shows only the joined path. synchronise
    // saves the members and doesn't split the field again.
    m_sitemapSaveFilename = pick("sitemapSaveFilename", "sitemapsavefilename");
    m_sitemapSaveDirectory = pick("sitemapSaveDirectory", "sitemapsavedirectory");
    form.setText(QStringLiteral("onFinishSitemapFilepath"), joinedPath(m_sitemapSaveDirectory, m_sitemapSaveFilename));
    m_ui->rulesChanged();

    // 8. Spelling language.
    if (site.contains(QStringLiteral("language")))
        form.selectItemWithTitle(QStringLiteral("languages"), site.value(QStringLiteral("language")).toString());
    newLanguageSelected();

    // 9. The weekday pop-up (the other controls of this step are in the tables above).
    const QString weekday = site.value(QStringLiteral("scheduleCalendarIntervalWeekday")).toString();
    // The pop-up refuses a title it doesn't have, as with a site that has no weekday yet, and
    // Monday is then chosen. synchronise uses the same fallback.
    if (!form.selectItemWithTitle(QStringLiteral("scheduleCalendarIntervalWeekday"), weekday))
        form.selectItemWithTitle(QStringLiteral("scheduleCalendarIntervalWeekday"), QStringLiteral("Monday"));

    // 10. Archive options live in user defaults while the site is shown.
    {
        // The three values are set under one lock, so that other code taking this lock can't find
        // the options of two sites mixed. A key the site lacks is written as false or empty text,
        // which replaces the previous site's choice.
        QMutexLocker lock(&m_collection->lock());
        defaults().set(QStringLiteral("dontDisplayArchiveDialog"),
            site.value(QStringLiteral("dontDisplayArchiveDialog")).toBool());
        defaults().set(
            QStringLiteral("convertArchivedPages"), site.value(QStringLiteral("convertArchivedPages")).toBool());
        defaults().set(QStringLiteral("archiveDirectory"), site.value(QStringLiteral("archiveDirectory")).toString());
    }

    // 11. Limits.
    form.setText(QStringLiteral("linksLimitField"),
        QString::number(KstvSiteSettings::linksLimitOnLoad(site.value(QStringLiteral("linksLimit")))));
    form.setText(QStringLiteral("levelsLimitField"),
        QString::number(KstvSiteSettings::smallLimitOnLoad(site.value(QStringLiteral("levelsLimit")))));
    form.setText(QStringLiteral("occurrencesLimitField"),
        QString::number(KstvSiteSettings::smallLimitOnLoad(site.value(QStringLiteral("occurrencesLimit")))));
    form.setOn(QStringLiteral("limitOccurrencesCheckbox"), site.value(QStringLiteral("limitOccurrences")).toBool());

    // 12.
    m_idOfImplementedSettings = siteId;
    // Shows the schedule views that fit the cell selected in step 4. It comes after the id is set
    // because handleControl also reports a settings change, and whoever handles that should find
    // the new id.
    handleControl(QStringLiteral("scheduleCalendarIntervalMatrix"));
}

// Copies the form into the selected site, stores it and refills the list. The form must be showing
// that site when this runs, since its values are written over the site's. Without a selection
// nothing happens.
void KstvConfigManager::synchronise()
{
    const std::optional<QVariantMap> current = currentSelectedWebsite();
    if (!current)
        return;
    const KstvSettingsForm& form = *m_form;
    // Works on a copy of the stored site, so keys that are not handled below keep their values.
    QVariantMap site = *current;
    const QString siteId = KstvSiteSettings::idOf(site);
    Log::line(2, QStringLiteral("synching %1").arg(site.value(QStringLiteral("name")).toString()));

    // Each list is stored as one text, so "a" and "b" become "a,b".
    for (size_t list = 0; list < KstvSiteKeys::ruleLists.size(); ++list)
        site.insert(latin(KstvSiteKeys::ruleLists[list]), m_ruleLists[list].join(QLatin1Char(',')));
    // The thread count is stored as text, for example "8", and implementSettingsFromDictionary
    // turns it back with integerOf.
    site.insert(
        QStringLiteral("numberOfThreads"), QString::number(form.sliderValue(QStringLiteral("numberOfThreads"))));
    site.insert(QStringLiteral("timeout"), form.text(QStringLiteral("timeoutField")));
    site.insert(QStringLiteral("delay"), form.text(QStringLiteral("delayField")));
    // From the first save on, the site has a rate of its own, so the next load no longer works it
    // out from the delay.
    site.insert(QStringLiteral("maxRPM"), form.integerValue(QStringLiteral("maxRPM")));
    site.insert(QStringLiteral("limitRPM"), form.isOn(QStringLiteral("limitRPM")));
    for (const auto& entry : KstvSiteKeys::checkboxes)
        site.insert(latin(entry.key), form.isOn(latin(entry.control)));
    for (const auto& entry : KstvSiteKeys::texts)
        site.insert(latin(entry.key), form.text(latin(entry.control)));
    for (const auto& entry : KstvSiteKeys::textViews)
        site.insert(latin(entry.key), form.text(latin(entry.control)));
    for (const auto& entry : KstvSiteKeys::matrices) {
        // A negative tag means that no cell is selected. The fallback is stored instead, so the
        // negative number doesn't reach the site.
        const int tag = form.selectedTag(latin(entry.control));
        site.insert(latin(entry.key), qint64(tag < 0 ? entry.fallbackTag : tag));
    }
    site.insert(QStringLiteral("sitemapsavedirectory"), m_sitemapSaveDirectory);
    site.insert(QStringLiteral("sitemapsavefilename"), m_sitemapSaveFilename);
    // The import's spelling of these keys wins on load; left in place it would bring back the
    // imported folder over every later choice.
    site.remove(QStringLiteral("sitemapSaveDirectory"));
    site.remove(QStringLiteral("sitemapSaveFilename"));
    // Shown again only when both parts are known; otherwise the field keeps its text. It goes
    // through m_form because form is a const reference here.
    if (!m_sitemapSaveDirectory.isEmpty() && !m_sitemapSaveFilename.isEmpty())
        m_form->setText(
            QStringLiteral("onFinishSitemapFilepath"), joinedPath(m_sitemapSaveDirectory, m_sitemapSaveFilename));
    site.insert(QStringLiteral("sitemapRules"), m_sitemapRules);
    const QString language = form.selectedTitle(QStringLiteral("languages"));
    // With nothing selected in the pop-up the site keeps the language it had.
    if (!language.isEmpty())
        site.insert(QStringLiteral("language"), language);
    const QString weekday = form.selectedTitle(QStringLiteral("scheduleCalendarIntervalWeekday"));
    site.insert(
        QStringLiteral("scheduleCalendarIntervalWeekday"), weekday.isEmpty() ? QStringLiteral("Monday") : weekday);

    // Passwords go to the credential store and leave the site's map once the store has taken them.
    // An empty field is passed on as well, which is how a user clears a password, except when the
    // field is empty only because the read failed.
    for (const auto& entry : KstvSiteKeys::passwords) {
        const QString control = latin(entry.control);
        const QString text = form.text(control);
        // The store files passwords under the site's id, so without one there is nowhere to put
        // them, and the plain value is dropped too.
        if (siteId.isEmpty()) {
            site.remove(latin(entry.key));
            continue;
        }
        // A field left empty because the store could not be read says nothing about the
        // password: writing it back would erase the stored one.
        if (text.isEmpty() && m_unreadPasswordControls.contains(control) && siteId == m_idOfImplementedSettings)
            continue;
        // Once the store has taken the value the mark goes as well, so that emptying the field
        // later counts as clearing the password.
        if (credentials().setPassword(siteId, latin(entry.key), text).ok()) {
            site.remove(latin(entry.key));
            m_unreadPasswordControls.remove(control);
        } else if (!text.isEmpty()) {
            // Kept with the site until the store takes it, rather than lost.
            site.insert(latin(entry.key), text);
        }
    }

    // Reads back the archive options that implementSettingsFromDictionary put into the defaults. A
    // key that is missing there is stored as false or as empty text.
    const Defaults& store = defaults();
    site.insert(QStringLiteral("dontDisplayArchiveDialog"),
        store.hasValueForKey(QStringLiteral("dontDisplayArchiveDialog"))
            && store.boolean(QStringLiteral("dontDisplayArchiveDialog")));
    site.insert(QStringLiteral("convertArchivedPages"),
        store.hasValueForKey(QStringLiteral("convertArchivedPages"))
            && store.boolean(QStringLiteral("convertArchivedPages")));
    site.insert(QStringLiteral("archiveDirectory"),
        store.hasValueForKey(QStringLiteral("archiveDirectory")) ? store.string(QStringLiteral("archiveDirectory"))
                                                                 : QString());

    for (const auto& [key, field] :
        { std::pair { "linksLimit", "linksLimitField" }, std::pair { "levelsLimit", "levelsLimitField" },
            std::pair { "occurrencesLimit", "occurrencesLimitField" } }) {
        // A limit of 0 is not stored, and the site keeps its earlier one: with 500 stored and 0 in
        // the field, 500 remains.
        const qint64 value = form.integerValue(latin(field));
        if (value != 0)
            site.insert(latin(key), value);
    }
    site.insert(QStringLiteral("limitOccurrences"), form.isOn(QStringLiteral("limitOccurrencesCheckbox")));

    // The old version is named by its id, and the list is refilled afterwards so that it is built
    // from the new one.
    replaceDefaultsWebsiteWithIDWithThisVersion(siteId, site);
    populateFileList();
}

// Takes the name of the control that changed and updates what depends on it.
// implementSettingsFromDictionary also calls it, for the two controls whose dependent views have
// to be refreshed after loading.
void KstvConfigManager::handleControl(const QString& sender)
{
    KstvSettingsForm& form = *m_form;
    if (sender == QLatin1String("blacklistCheckContentCheckBox"))
        m_ui->rulesChanged();
    if (sender == QLatin1String("scheduleCalendarIntervalMatrix")) {
        // Tag 1 shows the day of the week and the time, tag 2 the day of the month and the time.
        // Any other tag, including a negative one for no selection, hides all three views.
        const int column = form.selectedTag(sender);
        form.setHidden(QStringLiteral("scheduleDayOfMonthView"), column != 2);
        form.setHidden(QStringLiteral("scheduleDayOfWeekView"), column != 1);
        form.setHidden(QStringLiteral("scheduleTimeView"), column != 1 && column != 2);
    }
    // True only when this box is the sender and is now on, so switching a box off opens no
    // chooser.
    const auto turnedOn = [&](const char* box) { return sender == QLatin1String(box) && form.isOn(sender); };
    if (turnedOn("onFinishOpen"))
        m_ui->showChooser(KstvChooser::OnFinishOpenFile);
    if (turnedOn("onFinishFTPSitemap"))
        m_ui->showChooser(KstvChooser::FtpPanel);
    if (turnedOn("onFinishSaveSitemap"))
        m_ui->showChooser(KstvChooser::SitemapFile);
    // The three reports share one folder, so the user is asked only while none is set. Turning on
    // a second report after choosing a folder opens nothing.
    if ((turnedOn("onFinishSaveSummary") || turnedOn("onFinishSaveBadLinks") || turnedOn("onFinishSaveSEO"))
        && form.text(QStringLiteral("onFinishSaveDirectory")).isEmpty())
        m_ui->showChooser(KstvChooser::SaveDirectory);
    // Reached for every sender, including the calls made while a site is being loaded.
    m_ui->settingsHaveChanged();
}

// Takes over what was picked in a chooser that handleControl or the open command has shown. Where
// a switch makes no sense without a file, cancelling turns it off again.
void KstvConfigManager::chooserDidEnd(KstvChooser chooser, bool ok, const QString& path)
{
    KstvSettingsForm& form = *m_form;
    switch (chooser) {
    // Cancelling leaves both the folder and the report switches as they are.
    case KstvChooser::SaveDirectory:
        if (ok)
            form.setText(QStringLiteral("onFinishSaveDirectory"), path);
        return;
    case KstvChooser::OnFinishOpenFile:
        if (ok)
            form.setText(QStringLiteral("onFinishOpenFile"), path);
        else
            form.setOn(QStringLiteral("onFinishOpen"), false);
        return;
    case KstvChooser::SitemapFile:
        if (ok) {
            // The path is split for the members: "/maps/a.xml" gives "/maps" and "a.xml".
            // synchronise stores these, so setting the field alone would not change the site.
            const QFileInfo chosen(path);
            m_sitemapSaveDirectory = chosen.absolutePath();
            m_sitemapSaveFilename = chosen.fileName();
            Log::line(3,
                QStringLiteral("new directory and filename are %1 %2")
                    .arg(m_sitemapSaveDirectory, m_sitemapSaveFilename));
            form.setText(QStringLiteral("onFinishSitemapFilepath"), path);
        } else if (form.text(QStringLiteral("onFinishSitemapFilepath")).isEmpty()) {
            // Reached only when the field is empty. If a file was chosen before, cancelling keeps
            // both that file and the switch.
            form.setOn(QStringLiteral("onFinishSaveSitemap"), false);
        }
        return;
    case KstvChooser::OpenList:
        if (!ok)
            return;
        if (QFileInfo(path).suffix() == QLatin1String("zurorararo"))
            openSettings(path);
        else
            m_ui->beginNewSite(QUrl::fromLocalFile(path).toString());
        return;
    // Nothing is taken over from this panel here, and cancelling leaves the upload switch on.
    case KstvChooser::FtpPanel:
        if (ok)
            Log::line(0, QStringLiteral("KstvConfigManager end dialog"));
        return;
    }
}

// Reads the live form and not the stored site, so a choice counts before synchronise has saved it.
int KstvConfigManager::getSummaryReportFormat() const
{
    return m_form->selectedTag(QStringLiteral("summaryReportFormat"));
}

// Also read from the form as it stands at the moment of the call.
int KstvConfigManager::getReportType() const { return m_form->selectedTag(QStringLiteral("reportType")); }

// A null name is ignored, while an empty one is accepted and clears the member. The field is
// rewritten only when both parts are known, and the site itself changes at the next synchronise.
void KstvConfigManager::setSitemapSaveFilename(const QString& name)
{
    if (name.isNull())
        return;
    m_sitemapSaveFilename = name;
    if (!m_sitemapSaveDirectory.isEmpty() && !m_sitemapSaveFilename.isEmpty())
        m_form->setText(
            QStringLiteral("onFinishSitemapFilepath"), joinedPath(m_sitemapSaveDirectory, m_sitemapSaveFilename));
}

// Follows the same rules as setSitemapSaveFilename, so the two may be called in either order:
// whichever comes second finds both parts and updates the field.
void KstvConfigManager::setSitemapSaveDirectory(const QString& directory)
{
    if (directory.isNull())
        return;
    m_sitemapSaveDirectory = directory;
    if (!m_sitemapSaveDirectory.isEmpty() && !m_sitemapSaveFilename.isEmpty())
        m_form->setText(
            QStringLiteral("onFinishSitemapFilepath"), joinedPath(m_sitemapSaveDirectory, m_sitemapSaveFilename));
}
