/*
 * Gives the application the identity described by a settings file. The file's base name decides
 * first whether anything happens, then the titles, names and pictures are read with empty
 * defaults, and the product name is set last because it may fall back on that base name.
 */
#include <core/s3appidentity.h>
#include <core/s3fileinfo.h>
#include <core/s3settings.h>

#include <QFileInfo>

namespace {
// Pictures are named relative to the working directory of the start.
s3String absolute(const s3String& name)
{
    return name.isEmpty() ? name : s3String(s3FileInfo(name).absoluteFilePath());
}
} // namespace

void s3AppIdentity::load(const s3String& fileName)
{
    const s3String name = fileName.isEmpty() ? s3String() : s3String(s3FileInfo(fileName).baseName());
    if (name.isEmpty())
        return;
    // The program's own names never switch a white label on.
    if (name.startsWith(QLatin1String("winvyx"), Qt::CaseInsensitive) || name.startsWith(QLatin1String("vozugui"), Qt::CaseInsensitive))
        return;
    // Comes before the file is read, so the label is active under its base name even when the
    // settings do not load.
    activate(name);

    s3String productName;
    s3Settings file(fileName, s3Settings::copyToTempDir | s3Settings::readOnlyOrig, "General");
    if (file.isLoaded()) {
        productName = file.read("productName", "");
        setDefaultWindowTitle(file.read("defaultWindowTitle", ""));
        file.beginGroup("application");
        setOrganizationName(file.read("organizationName", ""));
        setApplicationName(file.read("applicationName", ""));
        setIconName(absolute(file.read("iconName", "")));
        file.beginGroup("login");
        setLoginImageName(absolute(file.read("imageName", "")));
        setLoginImageNameRtl(absolute(file.read("imageNameRtl", "")));
        file.beginGroup("toolbar");
        setToolbarLogoName(absolute(file.read("logoName", "")));
        file.beginGroup("aboutDialog");
        setAboutDialogImageName(absolute(file.read("imageName", "")));
    }
    // For acme.ini, a missing or empty productName gives "acme", while one of blanks only gives an
    // empty product name.
    if (productName.isEmpty())
        productName = name;
    else if (productName.isBlank())
        productName.clear();
    setProductName(productName);
}
