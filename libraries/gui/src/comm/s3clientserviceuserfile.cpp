// The server's user-file service: the user's history file and the user's own
// command page of the command overview come and go as files in the temporary
// folder.
#include "comm/s3clientservicehost.h"

#include "commands/commandovervieweventmodel.h"
#include "s3startvalues.h"

#include <core/s3file.h>
#include <core/s3messagedictionary.h>
#include <core/s3session.h>
#include <core/s3settings.h>
#include <core/s3tempdir.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3user.h>

#include <QFile>
#include <QFileInfo>

namespace {

// The automatic test's history settings; empty values outside automatic test mode.
struct HistorySettings
{
    // A path here replaces the file to read at login, whatever the load switch says.
    s3String input;
    // Counts only when no input path is given: false then skips reading altogether.
    bool load = false;
    // If set, the written history is also copied to this path.
    s3String output;
    // Becomes the "changed" flag of the answer when the session ends or the history is edited.
    bool save = false;
};

HistorySettings historySettings()
{
    HistorySettings values;
    // Without test settings the defaults go back: empty paths and both switches false.
    s3Settings* settings = glob::autotestSettings();
    if (settings == nullptr)
        return values;
    // The group in use is noted before the switch to "History" and passed to beginGroup() again
    // after the reads.
    const s3String group = settings->group();
    settings->beginGroup(s3Literal("History"));
    values.input = settings->read(s3Literal("Input"), s3String());
    values.load = settings->readBool(s3Literal("Load"), false);
    values.output = settings->read(s3Literal("Output"), s3String());
    values.save = settings->readBool(s3Literal("Save"), false);
    settings->beginGroup(group);
    return values;
}

// The history file; false when the operation ends at once, without the
// final clean-up of the temporary file.
bool historyFile(const s3String& context, const s3String& identifier, const s3String& local,
                 s3Answer_accessUserFile& answer)
{
    s3User* user = s3User::instance();
    const bool autotest = glob::testFlags()->contains(199);
    const s3String userCode = glob::session()->userCode();
    if (context == QLatin1String("winvyx::login")) {
        user->startSaving();
        // Flag 154 swaps in a file of its own: user "abc" with "userfile1" reads
        // tmp/abc.userfile1.load. In an automatic test a given input path still overrides this.
        s3String load = glob::testFlags()->contains(154) ? s3Literal("tmp/%1.%2.load").arg(userCode, identifier) : local;
        if (autotest) {
            const HistorySettings settings = historySettings();
            if (!settings.input.isEmpty())
                load = settings.input;
            else if (!settings.load)
                return false;
        }
        // A missing file is reported in the answer but does not end the operation early: the
        // result is still true, so the caller cleans up.
        if (QFileInfo(load).isFile())
            user->readHistory(load);
        else
            answer.errText = s3Literal("%1:\n%2").arg(s3GetMessageText(25), load);
        return true;
    }
    if (context == QLatin1String("winvyx::terminate") || context == QLatin1String("winvyx::edit")) {
        // The history has to be written first, since the copies below are taken from this file.
        user->writeHistory(local);
        if (autotest) {
            const HistorySettings settings = historySettings();
            if (!settings.output.isEmpty())
                s3CopyFile(local, settings.output, true);
            user->endSaving();
            // The test setting decides what the server hears. Returning false makes the caller
            // skip the removal, so the written file stays even when "changed" is false.
            answer.changed = settings.save;
            return false;
        }
        if (glob::testFlags()->contains(155))
            s3CopyFile(local, s3Literal("tmp/%1.%2.dump").arg(userCode, identifier), true);
        // Closes what startSaving() opened at login; the saves in between, further down, leave it
        // open.
        user->endSaving();
        answer.changed = true;
        return true;
    }
    if (context == QLatin1String("winvyx::saveSettingsDontWait") ||
        context == QLatin1String("winvyx::saveSettingsWaitForLock")) {
        // An automatic test writes nothing here and reports no change.
        if (autotest)
            return false;
        user->writeHistory(local);
        answer.changed = true;
    }
    return true;
}

} // namespace

void s3ClientServiceHost::SERVER_DO_accessUserFile(s3ServiceEndpoint*, s3EventModel*,
                                                   const s3Request_accessUserFile& request,
                                                   s3Answer_accessUserFile& answer)
{
    answer.changed = false;
    answer.errText.clear();
    const s3String identifier = request.userFileIdentifier;
    bool isNumber = false;
    // "userfile1" gives 1 and "userfile2" gives 2. A bare "userfile" leaves an empty text, which
    // is no number, and is traced and turned away like any other kind.
    const int kind = s3String(identifier).remove(QLatin1String("userfile")).toInt(&isNumber);
    if (!isNumber || (kind != 1 && kind != 2)) {
        s3TestausProxy::instance()->write(
            s3Literal("s3ClientServiceHost::SERVER_DO_accessUserFile() '%1' is not handled here").arg(identifier));
        return;
    }
    // The server names a file of the temporary folder: nothing outside it.
    const s3String name = request.tempFileName;
    // The test looks at the text alone, before a path is built, so a name such as "a..b" is
    // refused too.
    if (name.isEmpty() || QFileInfo(name).isAbsolute() || name.contains(QLatin1String(".."))) {
        answer.errText = s3Literal("%1: outside the temporary folder").arg(name);
        return;
    }
    const s3String local = s3TempFilePath(name);
    if (kind == 1) {
        // False means the history code has finished with the file and it must stay where it is.
        if (!historyFile(request.context, identifier, local, answer))
            return;
    } else if (commandOverviewEventModel* overview = commandOverviewEventModel::instance()) {
        // Loading leaves "changed" false, so the file is removed afterwards; saving reports
        // whether the page was written. Without an open overview nothing is read or written.
        if (request.context == QLatin1String("userCmds::init"))
            overview->loadUserCommandsPage(local, true);
        else if (request.context == QLatin1String("userCmds::save"))
            answer.changed = overview->saveUserCommandsPage(local);
    }
    // The file is left for the server only if something changed and the request was not read-only;
    // in all other cases it has served its purpose.
    if (request.readOnly || !answer.changed)
        QFile::remove(local);
}
