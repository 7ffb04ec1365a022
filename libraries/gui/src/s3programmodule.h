#pragma once

// Libraries that winvyx loads from its own folder when a feature is first
// used (the web view, the chart control, the print previews), so that
// start-up does without the Qt libraries they bring. Each registers what it
// offers as it loads, taking the client's functions from the program.
#include <core/s3string.h>

// Loads "lib<baseName>.so" from the program's folder for the program's life
// and, where the module names an entry, runs it; false with the loader's
// reason when it cannot.
bool s3LoadProgramModule(const char* baseName, s3String& reason, const char* entry = nullptr);

// One such module as the feature that needs it sees it: its loader runs on
// the first ask only, and every later ask gets the same answer, the module
// or the reason it did not come, without trying again. This holder takes the
// loader's word; s3ProgramModuleEntry also keeps what the module registers.
class s3ProgramModule
{
public:
    using Loader = bool (*)(s3String& reason);
    // The texts of its trace lines and reasons; loaded (null: not traced) is
    // traced when the module came in, under loadedFlag unless that is 0.
    struct Texts
    {
        const char* asker;        // "s3LoadChartControl()"
        const char* lacking;      // a failed load's line, before the reason: "no chart control"
        const char* absent;       // the reason in a program without a loader
        const char* unregistered; // the reason where a module came and brought nothing
        const char* loaded;
        int loadedFlag;
    };

    explicit s3ProgramModule(const Texts& texts) : m_texts(texts) {}
    virtual ~s3ProgramModule() = default;
    s3ProgramModule(const s3ProgramModule&) = delete;
    s3ProgramModule& operator=(const s3ProgramModule&) = delete;

    // A program without the module built in names its loader (null: none);
    // the next ask tries it afresh.
    void setLoader(Loader loader);
    // True when the module is in (the first ask without it runs the loader),
    // else false with the reason, traced on the ask that tried.
    bool load(s3String& reason);
    // The reason of the last ask that found no module ("" where it is in or none was asked for).
    s3String reason() const;

protected:
    // Whether what the module brings is there.
    virtual bool registered() const { return m_loaded; }

private:
    Texts m_texts;
    Loader m_loader = nullptr;
    bool m_tried = false;
    bool m_loaded = false;
    s3String m_reason;
};

// A module that registers one entry (a maker, a window's opener) as it loads,
// or at start in a program that links it.
template <class Entry>
class s3ProgramModuleEntry : public s3ProgramModule
{
public:
    using s3ProgramModule::s3ProgramModule;

    void setEntry(Entry entry) { m_entry = entry; }
    // The entry, loading the module on the first ask without one; null with the reason.
    Entry entry(s3String& reason) { return load(reason) ? m_entry : nullptr; }

protected:
    bool registered() const override { return m_entry != nullptr; }

private:
    Entry m_entry = nullptr;
};
