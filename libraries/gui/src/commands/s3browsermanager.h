#pragma once

// Where the server's and the pages' addresses are shown. Until the browser
// windows exist, the process's manager is a stand-in that keeps every call
// (and writes it to the trace), so that callers and tests see what was asked.
#include <core/s3string.h>

#include <QVector>

enum s3BrowserTarget { NEW_BROWSER = 0, CURRENT_BROWSER = 1, COMMANDOVERVIEW = 2 };

class s3BrowserManager
{
public:
    struct Call
    {
        s3String baseDir;
        s3String url;
        int target = CURRENT_BROWSER;
    };

    virtual ~s3BrowserManager();
    // Shows url (relative to baseDir when that is not empty) in the target.
    virtual void load(const s3String& baseDir, const s3String& url, int target);

    const QVector<Call>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

    // The process's manager: the stand-in unless one was set.
    static s3BrowserManager* instance();
    // Takes ownership; null puts the stand-in back.
    static void setInstance(s3BrowserManager* manager);

private:
    QVector<Call> m_calls;
};
