/*
 * Loads feature libraries at run time and remembers the outcome for each holder.
 * s3LoadProgramModule does the loading and can serve a holder's loader; s3ProgramModule::load runs
 * that loader at most once until setLoader is called again, then answers from registered(), which
 * a derived holder bases on its entry.
 */
#include "s3programmodule.h"

#include <core/s3testausproxy.h>
#include <core/s3testflagset.h>

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

bool s3LoadProgramModule(const char* baseName, s3String& reason, const char* entry)
{
    // Never unloaded: what it registered is used until the program ends.
    QLibrary module(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(baseName)));
    // Unresolved symbols make load() fail here with a reason, instead of surfacing at a later
    // call.
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!module.load()) {
        reason = module.errorString();
        return false;
    }
    if (entry != nullptr) {
        using Entry = void (*)();
        auto run = reinterpret_cast<Entry>(module.resolve(entry));
        if (run == nullptr) {
            reason = module.errorString();
            return false;
        }
        // Runs on every successful call, even if the library was already loaded.
        run();
    }
    reason.clear();
    return true;
}

void s3ProgramModule::setLoader(Loader loader)
{
    // Only the holder's state is reset; an entry already registered in a derived holder stays, and
    // the next ask then finds it without running the new loader.
    m_loader = loader;
    m_tried = false;
    m_loaded = false;
    m_reason.clear();
}

bool s3ProgramModule::load(s3String& reason)
{
    const auto trace = [this](const s3String& text) {
        s3TestausProxy::instance()->write(s3Literal("%1 %2").arg(QLatin1String(m_texts.asker), text));
    };
    if (!registered() && m_loader != nullptr && !m_tried) {
        // Set before the call, so that an ask made while the loader runs does not start it again.
        m_tried = true;
        s3String why;
        // It came in once what it registers is there; the plain holder takes the loader's word.
        m_loaded = m_loader(why);
        // The result is stored first because the plain registered() returns m_loaded itself. In a
        // derived holder, a loader that returns true without setting an entry still counts as
        // failed.
        m_loaded = m_loaded && registered();
        if (!m_loaded) {
            m_reason = why.isEmpty() ? s3String(QString::fromLatin1(m_texts.unregistered)) : why;
            trace(s3Literal("%1: %2").arg(QLatin1String(m_texts.lacking), m_reason));
        } else if (m_texts.loaded != nullptr && (m_texts.loadedFlag == 0 || glob::testFlags()->contains(m_texts.loadedFlag))) {
            trace(QString::fromLatin1(m_texts.loaded));
        }
    }
    // No loader, or one whose module has since lost its entry.
    if (!registered() && m_reason.isEmpty())
        m_reason = QString::fromLatin1(m_texts.absent);
    reason = this->reason();
    return registered();
}

s3String s3ProgramModule::reason() const
{
    // An entry registered after a failed try hides the stored reason.
    return registered() ? s3String() : m_reason;
}
