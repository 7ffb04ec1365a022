#pragma once

#include <core/s3dbobjectdescriptor.h>
#include <core/s3mruhash.h>
#include <core/s3string.h>
#include <core/s3userconfig.h>

#include <QVector>

using s3ObjectList = QVector<s3DbObjectDescriptor>;

// The database objects the user recently had in each screen, newest first,
// per screen up to "maxMaskObjectHistory" and up to "maxObjectHistory"
// screens; groups "maskHistory" and "objectHistory" of the user's file.
class s3ObjectHistory : public s3UserConfig, public s3Singleton<s3ObjectHistory>
{
public:
    s3ObjectHistory();

    void addToObjectHistory(int screen, const s3DbObjectDescriptor& object, bool init);
    bool objectHistory(int screen, s3ObjectList& objects);
    // 0 means 1000 screens, a negative count counts by its absolute value; never
    // more than maxScreens.
    void setMaxMasks(int maxMasks);
    // The most a list keeps, whatever the options say: a file that claims more
    // is damaged.
    enum { maxScreens = 1000,
           maxObjectsPerScreen = 1000 };
    void trimObjects(s3ObjectList& objects) const;
    bool saveIntervalReached() const;
    void clear();
    // The screen keys, newest first.
    QList<s3String> screens() const { return m_screens.keys(); }
    int unsavedCount() const { return m_unsaved; }

    void save(s3Settings& file) override;
    void load(s3Settings& file) override;
    void setChanged(bool changed) override;
    bool isChanged() const override { return m_unsaved > 0; }

private:
    // The most objects a screen's list keeps now.
    int objectsPerScreen() const;
    bool screenListFull(int screen) const;

    s3MruHash<s3String, s3ObjectList> m_screens;
    int m_unsaved = 0;
};
