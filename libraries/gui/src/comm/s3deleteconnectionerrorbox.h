#pragma once

// The error box of a broken connection. While the box is open the connection's
// screens stay, so the user can still read them; when the box goes, the
// connection goes with every window of it.

#include <core/s3string.h>

#include <QObject>
#include <QPointer>

class connection;
class s3DocWindow;
class s3EventModel;

class s3DeleteConnectionErrorBox : public QObject
{
    Q_OBJECT
public:
    // Opens the box over the model; without a frame (automatic-test mode) the
    // creator deletes this object at once.
    s3DeleteConnectionErrorBox(s3EventModel* model, connection* con, const s3String& brokenText);
    // Closes the box and then the connection with all its windows.
    ~s3DeleteConnectionErrorBox() override;

    bool hasFrame() const { return !m_frame.isNull(); }
    // The box's text: the broken-connection text, an empty line and message 3549.
    static s3String boxText(const s3String& brokenText);

private:
    connection* m_connection;
    QPointer<s3DocWindow> m_frame;
};
