// A command line as a launcher, a link or a user may have written it, one
// argument per line: the client's option table takes or refuses it with a text,
// variable references expand without end, and secrets are masked for reports.
#include <core/s3startoptions.h>
#include <core/s3vozuguicommandlineparser.h>

#include <QProcessEnvironment>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool once = [] {
        // References that refer to each other: expansion still ends.
        qputenv("FUZZ_A", "%FUZZ_B%${FUZZ_A}");
        qputenv("FUZZ_B", "b%FUZZ_A%");
        return true;
    }();
    (void)once;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    QStringList arguments = text.split(QLatin1Char('\n'));
    if (arguments.size() > 64)
        return 0;
    arguments.prepend(QStringLiteral("winvyx"));

    s3VozuGuiCommandLineParser parser;
    s3StartOptions options;
    s3String error;
    const int result = parser.parse(arguments, options, error);
    if (result < 0 || result > 2 || (result == 1 && error.isEmpty()))
        std::abort(); // a refusal always says why

    if (s3MaskSecretArguments(arguments).size() != arguments.size())
        std::abort();

    QProcessEnvironment environment;
    environment.insert(QStringLiteral("FUZZ_A"), QStringLiteral("${FUZZ_A}%FUZZ_A%"));
    for (const QString& argument : qAsConst(arguments)) {
        s3String own(argument);
        own.expandEnvironmentStrings();
        s3String given(argument);
        given.expandEnvironmentStrings(environment);
    }
    return 0;
}
