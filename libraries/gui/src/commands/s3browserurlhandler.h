#pragma once

// Links in browser panes that ask the client to act: run a command, show a
// help chapter or hand a selection back. A handler decides for one address
// whether it is such a link; a link meant for another running client is
// refused, so that a page opened by one client cannot drive another one.
#include <core/s3string.h>

#include <QList>

#include <initializer_list>

class s3BrowserURLHandler
{
public:
    enum ActionType { NoAction = 0,
                      Command = 1,
                      Help = 2,
                      Selection = 3 };
    // Refused: the handler's address, but it does not read; the error text says why.
    enum Result { NotMine = 0,
                  Run = 1,
                  NothingAsked = 2,
                  OtherDdeServer = 3,
                  OtherClient = 4,
                  Refused = 5 };

    virtual ~s3BrowserURLHandler() = default;
    virtual int getAction(const s3String& url, const s3String& replacement, int& actionType, s3String& parameter,
                          s3String& errorText) = 0;

    int getActionFromURL(const s3String& rest, const s3String& replacement, int& actionType, s3String& parameter,
                         s3String& errorText);
    static bool checkDDEServerName(const s3String& name);
    static bool checkClientName(const s3String& name, s3String& errorText);
    static void parseParams(const s3String& text, const s3String& replacement, int& actionType,
                            s3String& parameter, s3String& ddeServer, s3String& client);
    // The one rule for the text of a link, whichever reader read it: a value
    // that holds a control character (U+0000 to U+001F, U+007F) refuses the
    // whole link with controlCharacterText.
    static bool valuesAreText(std::initializer_list<const s3String*> values, s3String& errorText);
    static s3String controlCharacterText();
    // Takes "key=value" out of a query-like text when the key stands at its
    // start or behind "?" or "&"; the text loses the pair and its separator.
    static bool extractKey(s3String& text, const s3String& key, s3String& value);
};

// The old prefixes "vyx:" (key-value text) and "vyxhelp:" (a help chapter).
class s3BrowserProtocolHandler : public s3BrowserURLHandler
{
public:
    int getAction(const s3String& url, const s3String& replacement, int& actionType, s3String& parameter,
                  s3String& errorText) override;
};

// The command link patterns of "vozugui.cfg" and the main ini file.
class s3BrowserPatternHandler : public s3BrowserURLHandler
{
public:
    static s3BrowserPatternHandler* instance();
    // Reads both groups again; runs whenever a browser pane is created.
    void loadPatterns();
    void initSettings(int scope, const s3String& group);
    void setPatterns(const QList<s3String>& patterns) { m_patterns = patterns; }
    int getAction(const s3String& url, const s3String& replacement, int& actionType, s3String& parameter,
                  s3String& errorText) override;

private:
    QList<s3String> m_patterns;
};
