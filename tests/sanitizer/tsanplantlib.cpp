// Our own shared library for the planted races: its frames are ours although
// they lie in a shared library, as the grid library's do.

#include "tsanplant.h"

#include <QBuffer>
#include <QThread>

namespace {

// Qt's device copies the text: the access's first frames are Qt's, ours lie below.
PLANTED void plantedLibraryText(char* text)
{
    QBuffer source;
    source.setData("library", 8);
    source.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    source.read(text, 8);
}

class PlantedLibraryThread : public QThread
{
public:
    explicit PlantedLibraryThread(char* text) : m_text(text) {}

protected:
    void run() override { plantedLibraryText(m_text); }

private:
    char* m_text;
};

} // namespace

QThread* plantedLibraryThread(char* text)
{
    return new PlantedLibraryThread(text);
}
