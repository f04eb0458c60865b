/*
 * Binds the Setup page to the shared State and to GLAVEN.CFG. GetConfig loads the file, applies
 * it, hands it to the fetch-list callback and reports unknown sites; fillSetupFields then copies
 * the settings into the widgets; the handlers write each user change straight back into m_state.
 * save checks the days kept, writes the file and the extra settings, and only then takes the field
 * texts into m_state. m_lastProblem and m_lastUnknownSites keep back-to-back loads from showing
 * the same message twice.
 */
#include "ConfigController.h"

#include "SetupPage.h"
#include "catalogue/LeadingNumber.h"
#include "config/ConfigLocation.h"
#include "config/ConfigReader.h"
#include "config/ConfigWriter.h"
#include "config/ImageDirectory.h"
#include "config/MoreSettings.h"
#include "config/ServerAddress.h"
#include "config/SetupCheck.h"
#include "pictures/FullAddress.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <iterator>
#include <limits>

namespace stormtap {

namespace {
// A LoopCount above this is shown as endless rounds, with the box checked and the slider parked at
// the top.
constexpr int MostRounds = 100; // the loop slider's top
// Entries past this many are only counted, not named.
constexpr int MostListedEntries = 10;

// With 13 lost entries, 10 lines are listed and then "and 3 more". simplified() keeps each entry
// on a single line.
QString unknownSitesText(const QString &configPath, const std::vector<UnknownSiteEntry> &entries)
{
    QString text = QStringLiteral("%1 holds entries for sites that are not in the site list (SITES.DAT):\n")
                       .arg(QDir::toNativeSeparators(configPath));
    for (int i = 0; i < int(entries.size()) && i < MostListedEntries; ++i)
        text += QStringLiteral("    ") + entries[i].DisplayText.simplified() + QLatin1Char('\n');
    if (int(entries.size()) > MostListedEntries)
        text += QStringLiteral("    and %1 more\n").arg(int(entries.size()) - MostListedEntries);
    return text + QStringLiteral("They stay in the fetch list and are saved as they are; Clear removes them.");
}
} // namespace

ConfigController::ConfigController(State &state, SetupPage &page, ShowMessage showMessage,
                                   FetchListShower fetchListLoaded)
    : m_state(state), m_page(page), m_showMessage(std::move(showMessage)), m_fetchListLoaded(std::move(fetchListLoaded))
{
    // Runs in the constructor, so the page's widgets must already exist when the controller is
    // made.
    connectHandlers();
}

QString ConfigController::configPath() const { return configFilePath(m_state.ProgramDirectory, m_systemPrefixes); }

void ConfigController::setSystemPrefixes(const QStringList &prefixes) { m_systemPrefixes = prefixes; }

void ConfigController::connectHandlers()
{
    // Values set from the program go through setSliderQuietly, so only the user's
    // moves reach the handler.
    for (int i = 0; i < 2; ++i)
        connect(m_page.sldConfig[i], &QSlider::valueChanged, this, [this, i] { sliderMoved(i); });
    connect(m_page.Check1, &QCheckBox::toggled, this, &ConfigController::infiniteChanged);
    // Toggling one radio button emits toggled for the button losing the selection too; only the
    // selected one acts, so each choice is handled once.
    for (int i = 0; i < int(m_page.optFName.size()); ++i) {
        connect(m_page.optFName[i], &QRadioButton::toggled, this, [this, i](bool selected) {
            if (selected)
                namingOptionSelected(i);
        });
    }
    connect(m_page.chkMoreFormats, &QCheckBox::toggled, this,
            [this](bool checked) { m_state.more.AcceptMoreFormats = checked; });
    // Field 6 holds the image directory; eventFilter normalises it when the field loses focus.
    m_page.txtConfigSetup[6]->installEventFilter(this);
}

bool ConfigController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page.txtConfigSetup[6] && event->type() == QEvent::FocusOut) {
        // A context menu or a switch to another program leaves the user editing.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            imageDirectoryLeft();
    }
    // The event always goes on, so the field still gets its own focus-out handling.
    return QObject::eventFilter(watched, event);
}

bool ConfigController::GetConfig(bool repeatReport)
{
    // The leading number of Start With, clamped to the qint16 range, goes to loadConfig.
    const auto startWith = qint16(leadingInteger(m_page.txtStart->text(), std::numeric_limits<qint16>::min(),
                                                 std::numeric_limits<qint16>::max()));
    const LoadedConfig config = loadConfig(configPath(), m_state, startWith);
    if (!config.ok()) {
        // The problem is remembered even when it is not shown. A success clears it, so the same
        // failure later is reported again.
        if (repeatReport || config.problem != m_lastProblem) {
            m_showMessage(QMessageBox::Warning, QStringLiteral("Stormtap"),
                          config.problem + QStringLiteral("\nThe settings and the fetch list in use are kept."));
        }
        m_lastProblem = config.problem;
        return false;
    }
    m_lastProblem.clear();
    // applyConfig runs first: the callback and enableNamingFields read the state it has just
    // filled.
    applyConfig(config, m_state);
    m_fetchListLoaded(config);
    enableNamingFields(namingOf(m_state.settings.NamingMode));
    reportUnknownSites(config.unknownSiteEntries, repeatReport);
    return true;
}

void ConfigController::reportUnknownSites(const std::vector<UnknownSiteEntry> &entries, bool mayShow)
{
    // Returns before m_lastUnknownSites is touched, so the load inside a run neither shows nor
    // resets the last report.
    if (!mayShow)
        return;
    // A full address belongs to no site: it is an entry of its own, not a lost one.
    std::vector<UnknownSiteEntry> lost;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(lost),
                 [](const UnknownSiteEntry &entry) { return !isFullAddress(entry.ImagePath); });
    const QString text = lost.empty() ? QString() : unknownSitesText(configPath(), lost);
    if (!text.isEmpty() && text != m_lastUnknownSites)
        m_showMessage(QMessageBox::Information, QStringLiteral("Stormtap"), text);
    // Storing an empty text after a clean load lets the same list be reported again if it comes
    // back.
    m_lastUnknownSites = text;
}

bool ConfigController::configSaved() const { return QFileInfo::exists(configPath()); }

void ConfigController::fillSetupFields()
{
    Settings &settings = m_state.settings;
    // Indexes: 0 server, 1 user, 2 password, 3 refresh label, 4 rounds, 5 port, 6 image directory.
    auto &fields = m_page.txtConfigSetup;
    fields[0]->setText(settings.Server);
    fields[1]->setText(settings.UserName);
    fields[2]->setText(settings.Password);
    fields[5]->setText(QString::number(settings.Port));
    fields[6]->setText(settings.ImageDirectory);
    fields[6]->setCursorPosition(0); // a long path shows where it starts

    // Values outside a slider's range put it at the nearest end and are kept.
    setSliderQuietly(0, qRound(std::clamp(settings.RefreshMinutes, 3.0, 60.0)));
    fields[3]->setText(decimalText(settings.RefreshMinutes) + QStringLiteral(" Minutes"));

    if (settings.LoopCount <= MostRounds) {
        // Read before setChecked(false), which may run infiniteChanged and set LoopCount to 100.
        // The value read is put back below.
        const qint16 rounds = settings.LoopCount;
        m_page.Check1->setChecked(false);
        m_page.sldConfig[1]->setEnabled(true);
        fields[4]->setEnabled(true);
        setSliderQuietly(1, rounds);
        fields[4]->setText(QString::number(rounds));
        settings.LoopCount = rounds;
    } else {
        // Checking the box may run infiniteChanged, which disables the slider and the rounds
        // field.
        setSliderQuietly(1, MostRounds);
        fields[4]->clear();
        m_page.Check1->setChecked(true);
    }

    // A sequential mode of another number, from a hand-edited file, is kept as
    // read, like the slider values.
    const quint8 mode = settings.NamingMode;
    const Naming naming = namingOf(mode);
    const auto option = std::find(SetupPage::OptionNamings.begin(), SetupPage::OptionNamings.end(), naming);
    // The radio button's index is the naming's position in OptionNamings.
    m_page.optFName[size_t(option - SetupPage::OptionNamings.begin())]->setChecked(true);
    settings.NamingMode = mode;
    enableNamingFields(naming);

    // A copy, because setChecked on the formats box runs its handler, which writes
    // AcceptMoreFormats back into m_state.more.
    const MoreSettings more = m_state.more;
    m_page.chkMoreFormats->setChecked(more.AcceptMoreFormats);
    m_page.txtKeepDays->setText(QString::number(more.KeepDays));
    m_state.more = more;
}

bool ConfigController::save()
{
    const auto &fields = m_page.txtConfigSetup;
    const ConfigFields texts{fields[0]->text(), fields[5]->text(), fields[1]->text(), fields[2]->text(),
                             fields[6]->text()};
    const QString path = configPath();
    // Checked before any file is made or written, so a bad days-kept value leaves the disk and
    // m_state untouched.
    const std::optional<int> keepDays = parseKeepDays(m_page.txtKeepDays->text());
    QString problem;
    if (!keepDays) {
        problem = QStringLiteral("\"Days kept\" is a whole number of days from 0 (keep all pictures) to %1.")
                      .arg(MostKeepDays);
    }
    if (problem.isEmpty())
        problem = makeConfigDirectory(path);
    if (problem.isEmpty())
        problem = writeConfig(path, texts, m_state);
    if (!problem.isEmpty()) {
        m_showMessage(QMessageBox::Warning, QStringLiteral("Stormtap"),
                      problem + QStringLiteral("\nNothing has been saved."));
        // The steps stop at the first problem, and nothing in m_state has changed yet.
        return false;
    }
    // keepDays is set here: an empty optional would have set problem above.
    m_state.more.KeepDays = *keepDays;
    const QString moreProblem = writeMoreSettings(moreSettingsPath(path), m_state.more);
    // A failure here is reported, but the save still counts: GLAVEN.CFG has been written.
    if (!moreProblem.isEmpty()) {
        m_showMessage(QMessageBox::Warning, QStringLiteral("Stormtap"),
                      moreProblem + QStringLiteral("\nThe settings of GLAVEN.CFG are saved; the formats and the "
                                                   "days kept are not."));
    }
    // Told once: a file that already sent this password in the clear was saved knowingly.
    const Settings &held = m_state.settings;
    // Worked out before the settings below are overwritten: it compares the field texts with the
    // server and password held so far.
    const bool passwordInTheClearAlready = !clearTextPasswordNotice(held.Server, held.Password).isEmpty() &&
                                           parseServerField(texts.server).cleaned == held.Server &&
                                           texts.password == held.Password;
    m_state.settings.Server = parseServerField(texts.server).cleaned;
    m_state.settings.Port = *savedPort(texts);
    m_state.settings.ImageDirectory = withTrailingSeparator(texts.imageDirectory);
    // The fields show what was saved: the server without the habits taken away,
    // the port the requests go to.
    fields[0]->setText(m_state.settings.Server);
    fields[5]->setText(QString::number(m_state.settings.Port));
    // Saved all the same: the directory may be made later, or mounted. Only a
    // folder in the user's pictures is made here (the first run's is); a typing
    // error elsewhere must not turn into a new directory.
    const QString directory = imageDirectoryPath(m_state.settings.ImageDirectory, m_state.ProgramDirectory);
    // Only a folder inside the user's pictures is created; any directory is then checked for use.
    QString directoryProblem = inPicturesFolder(directory) ? createImageDirectory(directory) : QString();
    if (directoryProblem.isEmpty())
        directoryProblem = imageDirectoryProblem(directory);
    if (!directoryProblem.isEmpty()) {
        m_showMessage(
            QMessageBox::Warning, QStringLiteral("Stormtap"),
            QStringLiteral("The settings are saved, but %1: new pictures cannot be stored.").arg(directoryProblem));
    }
    warnOfAnIdleSetup(texts, passwordInTheClearAlready);
    return true;
}

void ConfigController::warnOfAnIdleSetup(const ConfigFields &texts, bool passwordToldBefore)
{
    // The entry count is taken as saved, not the count of a load.
    const SetupVerdict idle = checkSetup(texts.server, m_state.settings.Port, savedEntryCount(m_state));
    if (!idle.usable()) {
        m_showMessage(QMessageBox::Warning, QStringLiteral("Stormtap"),
                      QStringLiteral("The settings are saved, but Retrieve has nothing to fetch: %1.\n%2")
                          .arg(setupVerdictText(idle), whatASetupNeeds()));
    }
    const QString password = clearTextPasswordNotice(texts.server, texts.password);
    // Shown only when the saved file did not already hold the same server and password.
    if (!password.isEmpty() && !passwordToldBefore)
        m_showMessage(QMessageBox::Information, QStringLiteral("Stormtap"), password);
}

SetupVerdict ConfigController::setupVerdict() const
{
    // With no file saved, the server and entries are not checked.
    if (!configSaved())
        return unsavedSetup();
    return checkSetup(m_state.settings.Server, m_state.settings.Port, m_state.EntryCount);
}

QString whatASetupNeeds()
{
    return QStringLiteral("Press Configure, enter the WWW server (a host name such as radar.example.org, or "
                          "https://radar.example.org), choose sites and products on the \"Radar Sites\" page, "
                          "press Add and then Save.");
}

void ConfigController::sliderMoved(int index)
{
    const int position = m_page.sldConfig[index]->value();
    // Slider 0 is the refresh period in whole minutes; slider 1 is the number of rounds.
    if (index == 0) {
        m_state.settings.RefreshMinutes = position;
        m_page.txtConfigSetup[3]->setText(QString::number(position) + QStringLiteral(" Minutes"));
    } else {
        m_state.settings.LoopCount = qint16(position);
        m_page.txtConfigSetup[4]->setText(QString::number(position));
    }
}

void ConfigController::infiniteChanged(bool checked)
{
    // The slider is parked at the top either way. Unchecking starts again at 100 rounds.
    setSliderQuietly(1, MostRounds);
    m_page.sldConfig[1]->setEnabled(!checked);
    m_page.txtConfigSetup[4]->setText(checked ? QString() : QString::number(MostRounds));
    m_page.txtConfigSetup[4]->setEnabled(!checked);
    // Checked stores EndlessRounds, which fillSetupFields shows as the checked box since it is
    // above MostRounds.
    m_state.settings.LoopCount = qint16(checked ? EndlessRounds : MostRounds);
}

void ConfigController::namingOptionSelected(int index)
{
    // The index follows SetupPage::OptionNamings, the same order as the radio buttons.
    const Naming naming = SetupPage::OptionNamings[size_t(index)];
    m_state.settings.NamingMode = namingNumber(naming);
    enableNamingFields(naming);
}

// Start With numbers the pictures of the status lines; the days kept prune the archive.
void ConfigController::enableNamingFields(Naming naming)
{
    // Start With is off only for TimeStamp, and the days kept are on only for DateTime.
    enableStartWith(naming != Naming::TimeStamp);
    enableKeepDays(naming == Naming::DateTime);
}

void ConfigController::enableKeepDays(bool enabled)
{
    m_page.txtKeepDays->setEnabled(enabled);
    m_page.lblKeepDays->setEnabled(enabled);
}

void ConfigController::imageDirectoryLeft()
{
    QLineEdit *field = m_page.txtConfigSetup[6];
    // Adds the trailing separator. The field is rewritten only when that changed its text.
    m_state.settings.ImageDirectory = withTrailingSeparator(field->text());
    if (field->text() != m_state.settings.ImageDirectory)
        field->setText(m_state.settings.ImageDirectory);
}

void ConfigController::setSliderQuietly(int index, int position)
{
    QSlider *slider = m_page.sldConfig[index];
    // Blocks valueChanged for this scope, so sliderMoved does not overwrite the setting with the
    // clamped position.
    const QSignalBlocker quiet(slider);
    slider->setValue(position);
}

void ConfigController::enableStartWith(bool enabled)
{
    m_page.txtStart->setEnabled(enabled);
    m_page.lblStart->setEnabled(enabled);
}

} // namespace stormtap
