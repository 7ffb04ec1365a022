#pragma once

// Developer screens that exercise one widget kind or built-in dialog at a
// time, without a server. Layout screens are read from "w32lay-test/" below
// the current directory; each function shows its window and returns the
// model that runs it, or null.

#include "model/s3eventmodelhistory.h"

#include "event/s3event.h"
#include "event/s3screencontext.h"

#include <core/s3string.h>

#include <QList>

class s3Browser;
class s3CommandSettings;

// The model of a layout test screen: it keeps every event it gets, and its
// button "ToggleScreenContext" switches the screen context off and on again.
class s3TestDocWindowEventModel : public s3EventModelHistory
{
    Q_OBJECT
public:
    s3TestDocWindowEventModel();
    ~s3TestDocWindowEventModel() override;

    void recvEvent(s3Event& event) override;

    int eventCount() const { return m_events.size(); }
    s3Event takeFirstEvent();
    void clearEvents() { m_events.clear(); }

    static s3TestDocWindowEventModel* cast(s3EventModel* model);

private:
    s3ScreenContext m_savedContext;
    QList<s3Event> m_events;
};

s3EventModel* test_openLayoutFile(const s3String& fileName, s3EventModel* model, const s3String& screenContext);
s3EventModel* test_bitmapPane();
s3EventModel* test_informationBox(s3EventModel* parent);
s3EventModel* test_listBoxDialog(s3EventModel* parent, const s3String& dialogName, const s3String& title, int entries,
                                 int selected);
// The entry texts of the list test: 16 fixed ones, then "Auswahl17" ... or cut to count.
QStringList s3TestListEntries(int count);
s3EventModel* test_messageBox(s3EventModel* parent, const s3String& text, const s3String& buttonSetName);
s3EventModel* test_readStringDialog(s3EventModel* parent, int lines, bool passThrough, const s3String& defaultText);
s3EventModel* test_calendarDialog(s3EventModel* parent, const s3String& dialogName, const s3String& title,
                                  const s3String& date);

// The client's own windows over sample content, without a server; the layouts
// come from "w32lay/" of the client directory, copied to the temporary folder.
s3EventModel* test_zubOutputDialog();
s3EventModel* test_htmlEditorDialog(const s3String& fileName, bool readOnly);
s3EventModel* test_textEditorDialog(const s3String& fileName, bool readOnly);
s3EventModel* test_imageViewer(const s3String& imageFile);
s3EventModel* test_optionsDialog(bool fakeLogin);
// The browser window; pane is its browser pane, null when it did not open.
s3EventModel* test_browserWindow(s3Browser*& pane);
// The command overview over the pages of the settings' layout folder below "var/".
s3EventModel* test_commandOverview(const s3CommandSettings& settings, const s3String& userPageFile);
