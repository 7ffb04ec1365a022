#include "commands/s3browsermanager.h"

#include <core/s3testausproxy.h>

#include <memory>

namespace {
std::unique_ptr<s3BrowserManager>& current()
{
    static std::unique_ptr<s3BrowserManager> manager;
    return manager;
}
} // namespace

s3BrowserManager::~s3BrowserManager() = default;

void s3BrowserManager::load(const s3String& baseDir, const s3String& url, int target)
{
    m_calls.append(Call{baseDir, url, target});
    s3TestausProxy::instance()->write(
        s3Literal("s3BrowserManager::load() base='%1' url='%2' target=%3").arg(baseDir, url).arg(target));
}

s3BrowserManager* s3BrowserManager::instance()
{
    if (!current())
        current() = std::make_unique<s3BrowserManager>();
    return current().get();
}

void s3BrowserManager::setInstance(s3BrowserManager* manager)
{
    current().reset(manager);
}
