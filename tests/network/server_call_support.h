#pragma once

// What the tests and benchmarks of the stand-in server's programs share
// without a test framework: a model whose program call the server answers
// only after its scripted steps ran, and the list layout the server hands over.
#include "frame/s3docwindow.h"
#include "model/s3eventmodel.h"

#include <shared/s3services.h>

#include <core/s3tempdir.h>

#include <QFile>
#include <QVector>

// The model (a screen, a command request) that connects (request 11) and then
// waits in its anwendungFinish call (request 12); a screen takes input again
// once the answer is read.
template <class Model>
class CallWaiting : public Model
{
public:
    using Model::Model;
    void endServiceUX(int requestCode) override
    {
        ends.append(requestCode);
        if (requestCode == 11) {
            s3String text;
            R_socket_connect(this, connected, text);
        }
        if (requestCode == 12)
            answerRead = R_anwendungFinish(this);
        if (this->aktFrame() != nullptr && !this->aktFrame()->eventsOn())
            this->startEvents(false);
    }
    QVector<int> ends;
    bool connected = false;
    bool answerRead = false;
};

using WaitingScreen = CallWaiting<s3EventModel>;

// The server copies its list layout into the temporary folder before it opens
// a list output window; false when the copy failed.
inline bool provideListLayout(const QString& sourceDir)
{
    const QString layout = s3TempFilePath(s3Literal("listoutput.lay"));
    QFile::remove(layout);
    return QFile::copy(sourceDir + QStringLiteral("/data/demo/listoutput.lay"), layout);
}
