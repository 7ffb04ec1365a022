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
