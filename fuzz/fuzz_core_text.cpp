// Texts that arrive from servers and stored files: release versions, percent
// coding, message references, object references and token splits must end and
// never fault, whatever the bytes.
#include <core/s3dbobjectdescriptor.h>
#include <core/s3string.h>
#include <core/s3stringtokenizer.h>
#include <core/s3version.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const s3String text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));

    const s3Version release = s3Version::fromVozuERPVersion(text);
    (void)release.toVozuERPVersion();
    (void)s3Version(text);

    (void)text.percentDecoded();
    if (text.percentEncodedAll().percentDecoded() != text)
        std::abort(); // encoding then decoding must give the text back

    s3String references = text;
    references.replaceMessageReferences(true);
    s3String names = text;
    names.replaceMessageReferences(false);

    const s3DbObjectDescriptor reference(text);
    (void)reference.key();
    (void)(reference == s3DbObjectDescriptor(reference.joined()));

    // A tokenizer ends after at most one token per character.
    s3StringTokenizer tokens(text, s3String(QStringLiteral(" ,;\t\n")), true);
    int count = 0;
    while (!tokens.nextToken().isEmpty()) {
        if (++count > text.size())
            std::abort();
    }

    (void)text.lineRange(2, 4, true);
    (void)text.elided(8);
    (void)text.escapeNonPrintable();
    (void)text.maxLineLength();
    (void)text.indexOfWord(s3String(QStringLiteral("ab")), 0, false, true);
    return 0;
}
