#pragma once

#include <QObject>

class s3Settings;

// The base of the per-user configurations that travel with the user's file
// on the server; each saves and loads its own groups of that file.
class s3UserConfig : public QObject
{
public:
    virtual void save(s3Settings& file) = 0;
    virtual void load(s3Settings& file) = 0;
    virtual void setChanged(bool changed) = 0;
    virtual bool isChanged() const = 0;

protected:
    // The entry count under `key` of a list in the user's file. A count below 0
    // or beyond `limit`, the most entries the list ever keeps, comes from a
    // damaged file: it reads as 0, so that the list is left unread.
    static int readListSize(s3Settings& file, const QString& key, int limit);
};

// The process-wide object of a configuration, created on first use in the
// main thread and never freed.
template <typename T>
class s3Singleton
{
public:
    static T* instance()
    {
        static T* object = new T;
        return object;
    }
};
