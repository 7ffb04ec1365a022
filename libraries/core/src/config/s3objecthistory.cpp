/*
 * Remembers for each screen the objects last used there, with the latest screen and the latest
 * object in front. Live use and load() both go through addToObjectHistory(), which moves things to
 * the front in the first case and keeps the stored order in the second. m_unsaved counts the live
 * additions since the last save; saveIntervalReached() compares it with the user's interval, and
 * save() writes nothing while it is zero. The user options also limit the length of the lists, on
 * adding as well as on reading.
 */
#include <core/s3objecthistory.h>
#include <core/s3settings.h>
#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>
#include <core/s3useroptions.h>

namespace {
s3String screenKey(int screen)
{
    return QString::number(screen);
}
} // namespace

s3ObjectHistory::s3ObjectHistory()
{
    clear();
}

void s3ObjectHistory::addToObjectHistory(int screen, const s3DbObjectDescriptor& object, bool init)
{
    // Loading fills the history even while the user has switched it off.
    if (!glob::userOptions()->useObjectHistory && !init)
        return;
    if (screen < 0 || object.isEmpty())
        return;
    const s3String key = screenKey(screen);
    int size = 1;
    if (const s3ObjectList* stored = m_screens.value(key)) {
        // Work on a copy: the stored list is replaced only by the insert() below, after the object
        // has been placed and the list trimmed.
        s3ObjectList objects = *stored;
        // load() delivers objects newest first, so appending keeps their order.
        if (init) {
            objects.append(object);
        } else {
            m_screens.promote(key);
            // An object used again moves instead of appearing twice: with A, B, C stored, adding C
            // removes it and puts it in front, giving C, A, B.
            const int found = objects.indexOf(object);
            if (found >= 0) {
                objects.remove(found);
                if (glob::testFlag(152))
                    glob::traceLine(s3Literal("s3ObjectHistory::addToObjectHistory(%1) remove=%2")
                                        .arg(QString::number(screen), object.joined()));
            }
            objects.prepend(object);
        }
        trimObjects(objects);
        size = objects.size();
        // The screen is at the front already (promoted, or the one that
        // loading just inserted), so replacing its list keeps the order.
        m_screens.insert(key, objects);
    } else {
        m_screens.insert(key, s3ObjectList{object});
    }
    if (!init)
        setChanged(true);
    if (glob::testFlag(152))
        glob::traceLine(s3Literal("s3ObjectHistory::addToObjectHistory(%1) add=%2, bInit=%3, size=%4, unsaved=%5")
                            .arg(QString::number(screen), object.joined(), s3String::fromBool(init), QString::number(size),
                                 QString::number(m_unsaved)));
}

// Returns false and leaves objects untouched when the history is off, the screen is negative or
// nothing is stored for it.
bool s3ObjectHistory::objectHistory(int screen, s3ObjectList& objects)
{
    if (!glob::userOptions()->useObjectHistory || screen < 0)
        return false;
    const s3String key = screenKey(screen);
    const s3ObjectList* stored = m_screens.value(key);
    if (!stored)
        return false;
    s3ObjectList trimmed = *stored;
    // The user may have lowered the limit since the list was stored, so it is cut here too and the
    // shorter list is stored back. This does not count as an unsaved change.
    if (glob::userOptions()->maxMaskObjectHistory > 0 && trimmed.size() > glob::userOptions()->maxMaskObjectHistory) {
        trimObjects(trimmed);
        // Keep the screen's place: the stored list is at most as long as
        // its place allows, so the order of the screens does not change.
        const QList<s3String> order = m_screens.keys();
        m_screens.insert(key, trimmed);
        // Promoting the screens that stood before this one, nearest first, restores the order.
        // With A, B, C and key C, the insert gives C, A, B; promoting B gives B, C, A, and
        // promoting A gives A, B, C.
        for (int i = order.indexOf(key) - 1; i >= 0; --i)
            m_screens.promote(order[i]);
    }
    objects = trimmed;
    return true;
}

void s3ObjectHistory::setMaxMasks(int maxMasks)
{
    // Zero asks for the full number of screens, and a negative number counts by its size, so -20
    // means 20. The 64-bit type is needed because the lowest int has no positive counterpart in 32
    // bits.
    const qint64 count = maxMasks == 0 ? qint64(maxScreens) : qAbs(qint64(maxMasks));
    m_screens.setMaxSize(int(qMin<qint64>(count, maxScreens)));
}

int s3ObjectHistory::objectsPerScreen() const
{
    const int option = glob::userOptions()->maxMaskObjectHistory;
    // An option of zero or less sets no limit of its own; a positive one can only lower the fixed
    // maximum.
    return option > 0 ? qMin(option, int(maxObjectsPerScreen)) : int(maxObjectsPerScreen);
}

void s3ObjectHistory::trimObjects(s3ObjectList& objects) const
{
    const int max = objectsPerScreen();
    // The cut is made at the end, where the objects used longest ago stand.
    if (objects.size() > max)
        objects.resize(max);
}

bool s3ObjectHistory::screenListFull(int screen) const
{
    const s3ObjectList* stored = m_screens.value(screenKey(screen));
    return stored != nullptr && stored->size() >= objectsPerScreen();
}

bool s3ObjectHistory::saveIntervalReached() const
{
    const int interval = glob::userOptions()->saveIntervallObjectHistory;
    // With an interval of 5 this turns true at the fifth unsaved addition and stays so until the
    // counter is reset. An interval below 1 never asks for a save.
    return interval >= 1 && m_unsaved >= interval;
}

void s3ObjectHistory::clear()
{
    m_screens.clear();
    m_screens.setMaxSize(0);
    m_unsaved = 0;
}

void s3ObjectHistory::setChanged(bool changed)
{
    if (changed)
        ++m_unsaved;
    else
        m_unsaved = 0;
}

void s3ObjectHistory::load(s3Settings& file)
{
    if (file.origFileName().isEmpty())
        return;
    m_screens.clear();
    file.beginGroup(s3String("maskHistory"));
    const int screens = readListSize(file, QStringLiteral("size"), maxScreens);
    // Screens are read from the last to the first, because a newly inserted screen goes to the
    // front: number 1 comes in last and ends up foremost.
    for (int n = screens; n >= 1; --n) {
        // The screen numbers and their objects lie in two groups, so each round has to switch back
        // to this one.
        file.beginGroup(s3String("maskHistory"));
        const int screen = file.readInt(s3Literal("last%1").arg(n), 0);
        file.beginGroup(s3String("objectHistory"));
        const int count = readListSize(file, s3Literal("mask.%1_size").arg(screen), maxObjectsPerScreen);
        // Objects beyond what the screen's list keeps would be cut off at once:
        // they are not read.
        for (int j = 1; j <= count && !screenListFull(screen); ++j) {
            const s3String joined = file.read(s3Literal("mask.%1_%2").arg(screen).arg(j), s3String());
            addToObjectHistory(screen, s3DbObjectDescriptor(joined), true);
        }
    }
}

void s3ObjectHistory::save(s3Settings& file)
{
    if (glob::testFlag(152))
        glob::traceLine(s3Literal("s3ObjectHistory::save(file='%1') unsaved=%2")
                            .arg(file.origFileName(), QString::number(m_unsaved)));
    // A file without a name leaves the counter as it is, so the changes still count as unsaved for
    // a later call.
    if (m_unsaved <= 0 || file.origFileName().isEmpty())
        return;
    m_unsaved = 0;
    // A history the user emptied is written empty too, so that the old entries
    // do not come back with the next login.
    const QList<s3String> keys = m_screens.keys();
    file.beginGroup(s3String("maskHistory"));
    file.clearGroup();
    file.writeInt(s3String("size"), keys.size());
    for (int i = 0; i < keys.size(); ++i)
        file.writeString(s3Literal("last%1").arg(i + 1), keys[i]);
    file.beginGroup(s3String("objectHistory"));
    file.clearGroup();
    for (const s3String& key : keys) {
        // The pointer is not null here, as the keys were taken from m_screens and nothing changes
        // it in between.
        const s3ObjectList& objects = *m_screens.value(key);
        if (objects.isEmpty())
            continue;
        // Screen 12 with two objects is written as mask.12_size, mask.12_1 and mask.12_2, the
        // names load() puts together again.
        file.writeInt(s3Literal("mask.%1_size").arg(key), objects.size());
        for (int j = 0; j < objects.size(); ++j)
            file.writeString(s3Literal("mask.%1_%2").arg(key).arg(j + 1), objects[j].joined());
    }
}
