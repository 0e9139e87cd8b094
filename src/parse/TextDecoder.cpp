/*
 * Turns raw page bytes into clean text. The encoding is sought in a byte order mark, in a charset
 * named by the markup or in a content type; both kinds of charset name end in
 * encodingForCharset(), which searches a sorted label table and then tries parts of names.
 * Decoding starts with m_useEncoding, which the code here only reads, and falls back to a fixed
 * list of encodings. The decoded text then has its character references replaced, its ends trimmed
 * and its line breaks folded or removed, in that order, so that a space or break written as a
 * reference is treated like a plain one.
 */
#include "parse/TextDecoder.h"

#include "platform/Log.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// One row of the reference table. A single UTF-16 unit is enough because every character listed
// lies in the basic plane; a character above U+FFFF would not fit here.
struct NamedReference {
    std::string_view name; // without "&" and ";"
    char16_t unit;
};

// The named character references of HTML 4.01 (https://www.w3.org/TR/html401/sgml/entities.html)
// plus "apos". Names are case-sensitive.
constexpr NamedReference kNamedReferences[] = {
    { "quot", 34 },
    { "amp", 38 },
    { "apos", 39 },
    { "lt", 60 },
    { "gt", 62 },
    { "nbsp", 160 },
    { "iexcl", 161 },
    { "cent", 162 },
    { "pound", 163 },
    { "curren", 164 },
    { "yen", 165 },
    { "brvbar", 166 },
    { "sect", 167 },
    { "uml", 168 },
    { "copy", 169 },
    { "ordf", 170 },
    { "laquo", 171 },
    { "not", 172 },
    { "shy", 173 },
    { "reg", 174 },
    { "macr", 175 },
    { "deg", 176 },
    { "plusmn", 177 },
    { "sup2", 178 },
    { "sup3", 179 },
    { "acute", 180 },
    { "micro", 181 },
    { "para", 182 },
    { "middot", 183 },
    { "cedil", 184 },
    { "sup1", 185 },
    { "ordm", 186 },
    { "raquo", 187 },
    { "frac14", 188 },
    { "frac12", 189 },
    { "frac34", 190 },
    { "iquest", 191 },
    { "Agrave", 192 },
    { "Aacute", 193 },
    { "Acirc", 194 },
    { "Atilde", 195 },
    { "Auml", 196 },
    { "Aring", 197 },
    { "AElig", 198 },
    { "Ccedil", 199 },
    { "Egrave", 200 },
    { "Eacute", 201 },
    { "Ecirc", 202 },
    { "Euml", 203 },
    { "Igrave", 204 },
    { "Iacute", 205 },
    { "Icirc", 206 },
    { "Iuml", 207 },
    { "ETH", 208 },
    { "Ntilde", 209 },
    { "Ograve", 210 },
    { "Oacute", 211 },
    { "Ocirc", 212 },
    { "Otilde", 213 },
    { "Ouml", 214 },
    { "times", 215 },
    { "Oslash", 216 },
    { "Ugrave", 217 },
    { "Uacute", 218 },
    { "Ucirc", 219 },
    { "Uuml", 220 },
    { "Yacute", 221 },
    { "THORN", 222 },
    { "szlig", 223 },
    { "agrave", 224 },
    { "aacute", 225 },
    { "acirc", 226 },
    { "atilde", 227 },
    { "auml", 228 },
    { "aring", 229 },
    { "aelig", 230 },
    { "ccedil", 231 },
    { "egrave", 232 },
    { "eacute", 233 },
    { "ecirc", 234 },
    { "euml", 235 },
    { "igrave", 236 },
    { "iacute", 237 },
    { "icirc", 238 },
    { "iuml", 239 },
    { "eth", 240 },
    { "ntilde", 241 },
    { "ograve", 242 },
    { "oacute", 243 },
    { "ocirc", 244 },
    { "otilde", 245 },
    { "ouml", 246 },
    { "divide", 247 },
    { "oslash", 248 },
    { "ugrave", 249 },
    { "uacute", 250 },
    { "ucirc", 251 },
    { "uuml", 252 },
    { "yacute", 253 },
    { "thorn", 254 },
    { "yuml", 255 },
    { "OElig", 338 },
    { "oelig", 339 },
    { "Scaron", 352 },
    { "scaron", 353 },
    { "Yuml", 376 },
    { "fnof", 402 },
    { "circ", 710 },
    { "tilde", 732 },
    { "Alpha", 913 },
    { "Beta", 914 },
    { "Gamma", 915 },
    { "Delta", 916 },
    { "Epsilon", 917 },
    { "Zeta", 918 },
    { "Eta", 919 },
    { "Theta", 920 },
    { "Iota", 921 },
    { "Kappa", 922 },
    { "Lambda", 923 },
    { "Mu", 924 },
    { "Nu", 925 },
    { "Xi", 926 },
    { "Omicron", 927 },
    { "Pi", 928 },
    { "Rho", 929 },
    { "Sigma", 931 },
    { "Tau", 932 },
    { "Upsilon", 933 },
    { "Phi", 934 },
    { "Chi", 935 },
    { "Psi", 936 },
    { "Omega", 937 },
    { "alpha", 945 },
    { "beta", 946 },
    { "gamma", 947 },
    { "delta", 948 },
    { "epsilon", 949 },
    { "zeta", 950 },
    { "eta", 951 },
    { "theta", 952 },
    { "iota", 953 },
    { "kappa", 954 },
    { "lambda", 955 },
    { "mu", 956 },
    { "nu", 957 },
    { "xi", 958 },
    { "omicron", 959 },
    { "pi", 960 },
    { "rho", 961 },
    { "sigmaf", 962 },
    { "sigma", 963 },
    { "tau", 964 },
    { "upsilon", 965 },
    { "phi", 966 },
    { "chi", 967 },
    { "psi", 968 },
    { "omega", 969 },
    { "thetasym", 977 },
    { "upsih", 978 },
    { "piv", 982 },
    { "ensp", 8194 },
    { "emsp", 8195 },
    { "thinsp", 8201 },
    { "zwnj", 8204 },
    { "zwj", 8205 },
    { "lrm", 8206 },
    { "rlm", 8207 },
    { "ndash", 8211 },
    { "mdash", 8212 },
    { "lsquo", 8216 },
    { "rsquo", 8217 },
    { "sbquo", 8218 },
    { "ldquo", 8220 },
    { "rdquo", 8221 },
    { "bdquo", 8222 },
    { "dagger", 8224 },
    { "Dagger", 8225 },
    { "bull", 8226 },
    { "hellip", 8230 },
    { "permil", 8240 },
    { "prime", 8242 },
    { "Prime", 8243 },
    { "lsaquo", 8249 },
    { "rsaquo", 8250 },
    { "oline", 8254 },
    { "frasl", 8260 },
    { "euro", 8364 },
    { "image", 8465 },
    { "weierp", 8472 },
    { "real", 8476 },
    { "trade", 8482 },
    { "alefsym", 8501 },
    { "larr", 8592 },
    { "uarr", 8593 },
    { "rarr", 8594 },
    { "darr", 8595 },
    { "harr", 8596 },
    { "crarr", 8629 },
    { "lArr", 8656 },
    { "uArr", 8657 },
    { "rArr", 8658 },
    { "dArr", 8659 },
    { "hArr", 8660 },
    { "forall", 8704 },
    { "part", 8706 },
    { "exist", 8707 },
    { "empty", 8709 },
    { "nabla", 8711 },
    { "isin", 8712 },
    { "notin", 8713 },
    { "ni", 8715 },
    { "prod", 8719 },
    { "sum", 8721 },
    { "minus", 8722 },
    { "lowast", 8727 },
    { "radic", 8730 },
    { "prop", 8733 },
    { "infin", 8734 },
    { "ang", 8736 },
    { "and", 8743 },
    { "or", 8744 },
    { "cap", 8745 },
    { "cup", 8746 },
    { "int", 8747 },
    { "there4", 8756 },
    { "sim", 8764 },
    { "cong", 8773 },
    { "asymp", 8776 },
    { "ne", 8800 },
    { "equiv", 8801 },
    { "le", 8804 },
    { "ge", 8805 },
    { "sub", 8834 },
    { "sup", 8835 },
    { "nsub", 8836 },
    { "sube", 8838 },
    { "supe", 8839 },
    { "oplus", 8853 },
    { "otimes", 8855 },
    { "perp", 8869 },
    { "sdot", 8901 },
    { "lceil", 8968 },
    { "rceil", 8969 },
    { "lfloor", 8970 },
    { "rfloor", 8971 },
    { "lang", 9001 },
    { "rang", 9002 },
    { "loz", 9674 },
    { "spades", 9824 },
    { "clubs", 9827 },
    { "hearts", 9829 },
    { "diams", 9830 },
};
// Guards against a row lost or doubled by an edit; adding a reference means raising this number
// too.
static_assert(std::size(kNamedReferences) == 253);

// The table sorted by name once, so a lookup is a binary search rather than a walk.
const std::array<NamedReference, std::size(kNamedReferences)>& referencesByName()
{
    // A function-local static is built on the first call, and C++ makes that safe when several
    // threads arrive at once. Later calls only read it.
    static const auto sorted = [] {
        std::array<NamedReference, std::size(kNamedReferences)> table;
        std::copy(std::begin(kNamedReferences), std::end(kNamedReferences), table.begin());
        // Compares bytes, so capitals sort before small letters and "Dagger" and "dagger" stay two
        // entries. namedReference() must search with the same order.
        std::sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        return table;
    }();
    return sorted;
}

// Copies the name into a small ASCII buffer and searches the sorted table for it. An unknown name
// gives no value, and the caller then leaves the text as it stands.
std::optional<char16_t> namedReference(QStringView name)
{
    // Names are ASCII letters and digits; anything else cannot match.
    char ascii[16];
    // The longest name in the table, "thetasym", has 8 letters, so a name that would not fit the
    // buffer cannot be in it.
    if (name.size() >= qsizetype(sizeof ascii))
        return std::nullopt;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c > 0x7F)
            return std::nullopt;
        // The cast loses nothing, as units above 0x7F have just been turned away. The buffer gets
        // no terminator; the view below carries the length.
        ascii[i] = char(c);
    }
    const std::string_view key(ascii, std::size_t(name.size()));
    const auto& table = referencesByName();
    const auto it = std::lower_bound(table.begin(), table.end(), key,
        [](const NamedReference& entry, std::string_view k) { return entry.name < k; });
    // lower_bound gives the first name that is not less than the key, which may be a different
    // one: "am" lands on "amp". Only an equal name counts.
    if (it == table.end() || it->name != key)
        return std::nullopt;
    return it->unit;
}

// The value of one hexadecimal digit in either case, or -1 for any other character, which makes
// the whole reference invalid.
int hexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code unit of a numeric reference body (the text between "&#" and ";"), or none. Only
// basic-plane characters other than surrogates can stand alone as one code unit.
std::optional<char16_t> numericReference(QStringView body)
{
    // An "x" in either case selects base 16: both "x20AC" and "8364" give the euro sign, U+20AC.
    const bool hex = !body.isEmpty() && (body[0] == u'x' || body[0] == u'X');
    const QStringView digits = hex ? body.mid(1) : body;
    // Rejects an "x" with no digits after it, which would otherwise leave the value at 0.
    if (digits.isEmpty())
        return std::nullopt;
    quint32 value = 0;
    for (const QChar c : digits) {
        const int digit = hex ? hexValue(c.unicode()) : (c >= u'0' && c <= u'9' ? c.unicode() - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + quint32(digit);
        // Testing after each digit also prevents overflow: the value is at most 0xFFFE before the
        // next multiplication, so it stays far below the 32-bit limit however many digits follow.
        if (value > 0xFFFE)
            return std::nullopt;
    }
    // Zero and lone surrogates are no characters of their own, so such a reference stays in the
    // text as written.
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return char16_t(value);
}

// Carriage returns and line feeds become spaces, then each pair of spaces becomes one, read left
// to right without overlap (so four spaces become two): one pass, in place.
QString foldLineBreaksIntoSpaces(QString text)
{
    const qsizetype n = text.size();
    const QChar* in = text.constData();
    qsizetype i = 0;
    // Most texts need no change: test four units at a time in 64-bit words and look closer only
    // at the block where a test fires (a test may fire without cause, never the other way).
    const auto* units = reinterpret_cast<const char16_t*>(in);
    // One in each 16-bit lane of the word. Multiplied by a unit it repeats that unit in all four
    // lanes.
    constexpr std::uint64_t kLow = 0x0001000100010001ull;
    // The top bit of each lane, where lanesEqual() leaves its marks.
    constexpr std::uint64_t kHigh = 0x8000800080008000ull;
    const auto lanesEqual = [](std::uint64_t word, char16_t unit) {
        // The exclusive or turns a lane that equals the unit into 0 and leaves every other lane
        // different from 0.
        const std::uint64_t x = word ^ (kLow * unit);
        // Subtracting 1 from a zero lane borrows and sets its top bit, and ~x drops lanes that had
        // the bit already. The borrow can run into the next lane and mark it when it holds 1,
        // which is the false alarm mentioned above; the slower loop below sorts it out.
        return (x - kLow) & ~x & kHigh;
    };
    // The second load starts one unit later and reads up to unit i + 4, so five units must be
    // left. With n = 5 the block at 0 is tested; the last unit is left to the loop below.
    while (i + 5 <= n) {
        std::uint64_t here;
        std::uint64_t next;
        // memcpy reads the eight bytes whatever their alignment, which a cast to a 64-bit pointer
        // would not allow.
        std::memcpy(&here, units + i, 8);
        std::memcpy(&next, units + i + 1, 8);
        // A lane marked in both words means a space at some position and another right after it,
        // since "next" is shifted by one unit. This also catches a pair that straddles two blocks.
        if (lanesEqual(here, u'\r') | lanesEqual(here, u'\n') | (lanesEqual(here, u' ') & lanesEqual(next, u' ')))
            break;
        i += 4;
    }
    // Goes on unit by unit from the block that fired, or through the few units left at the end.
    for (; i < n; ++i) {
        // Nearly all characters lie above the space, so one comparison settles them; carriage
        // return, line feed and space do not.
        if (in[i].unicode() > u' ')
            continue;
        if (in[i] == u'\r' || in[i] == u'\n' || (in[i] == u' ' && i + 1 < n && in[i + 1] == u' '))
            break;
    }
    // Nothing to change: the text goes back without a write.
    if (i == n)
        return text;
    // data() detaches a text that is shared with another QString, so the writes below cannot reach
    // the other copy. Read through "out" from here on, as "in" may point to the old storage.
    QChar* out = text.data();
    // The part before i stays as it is. The write position never passes the read position, because
    // each step writes one unit and reads one or two, so no unread unit is overwritten.
    qsizetype o = i;
    const auto isSpaceAfterMapping = [&](qsizetype k) { return out[k] == u' ' || out[k] == u'\r' || out[k] == u'\n'; };
    while (i < n) {
        if (isSpaceAfterMapping(i)) {
            out[o++] = u' ';
            // Two units that are a space or a break make one space and are used up together:
            // "a\r\nb" becomes "a b", and "a\r\n\r\nb" keeps two spaces.
            i += (i + 1 < n && isSpaceAfterMapping(i + 1)) ? 2 : 1;
            continue;
        }
        out[o++] = out[i++];
    }
    text.truncate(o);
    return text;
}

// One row of the charset table. Labels must be in lower case and the rows in byte order, since
// encodingForCharset() lower-cases the token and searches by halves; a row put in the wrong place
// may not be found.
struct EncodingLabel {
    std::string_view label;
    TextEncoding encoding;
};

// The labels of the WHATWG Encoding standard (https://encoding.spec.whatwg.org/#names-and-labels),
// sorted, for the encodings the converters can read. The "ISO-8859-1" labels keep Latin-1 rather
// than the standard's windows-1252, as scan files have always stored them; "tis-620" keeps its own
// table. ISO-8859-16, x-user-defined and the labels the standard maps to "replacement" (except
// HZ, which was always read) are not here: they fall back like any unknown charset.
constexpr EncodingLabel kEncodingLabels[] = {
    { "866", TextEncodings::Ibm866 },
    { "ansi_x3.4-1968", TextEncodings::Windows1252 },
    { "arabic", TextEncodings::Arabic },
    { "ascii", TextEncodings::Windows1252 },
    { "asmo-708", TextEncodings::Arabic },
    { "big5", TextEncodings::Big5 },
    { "big5-hkscs", TextEncodings::Big5 },
    { "chinese", TextEncodings::Cp936 },
    { "cn-big5", TextEncodings::Big5 },
    { "cp1250", TextEncodings::Windows1250 },
    { "cp1251", TextEncodings::Windows1251 },
    { "cp1252", TextEncodings::Windows1252 },
    { "cp1253", TextEncodings::Windows1253 },
    { "cp1254", TextEncodings::Windows1254 },
    { "cp1255", TextEncodings::Windows1255 },
    { "cp1256", TextEncodings::Windows1256 },
    { "cp1257", TextEncodings::Windows1257 },
    { "cp1258", TextEncodings::Windows1258 },
    { "cp819", TextEncodings::Windows1252 },
    { "cp866", TextEncodings::Ibm866 },
    { "csbig5", TextEncodings::Big5 },
    { "cseuckr", TextEncodings::EucKr },
    { "cseucpkdfmtjapanese", TextEncodings::EucJp },
    { "csgb2312", TextEncodings::Cp936 },
    { "csibm866", TextEncodings::Ibm866 },
    { "csiso2022jp", TextEncodings::Iso2022Jp },
    { "csiso58gb231280", TextEncodings::Cp936 },
    { "csiso88596e", TextEncodings::Arabic },
    { "csiso88596i", TextEncodings::Arabic },
    { "csiso88598e", TextEncodings::Hebrew },
    { "csiso88598i", TextEncodings::Hebrew },
    { "csisolatin1", TextEncodings::Latin1 },
    { "csisolatin2", TextEncodings::Latin2 },
    { "csisolatin3", TextEncodings::Latin3 },
    { "csisolatin4", TextEncodings::Latin4 },
    { "csisolatin5", TextEncodings::Windows1254 },
    { "csisolatin6", TextEncodings::Latin6 },
    { "csisolatin9", TextEncodings::Latin9 },
    { "csisolatinarabic", TextEncodings::Arabic },
    { "csisolatincyrillic", TextEncodings::Cyrillic },
    { "csisolatingreek", TextEncodings::Greek },
    { "csisolatinhebrew", TextEncodings::Hebrew },
    { "cskoi8r", TextEncodings::Koi8R },
    { "csksc56011987", TextEncodings::EucKr },
    { "csmacintosh", TextEncodings::MacRoman },
    { "csshiftjis", TextEncodings::ShiftJis },
    { "csunicode", TextEncodings::Utf16LE },
    { "cyrillic", TextEncodings::Cyrillic },
    { "dos-874", TextEncodings::Cp874 },
    { "ecma-114", TextEncodings::Arabic },
    { "ecma-118", TextEncodings::Greek },
    { "elot_928", TextEncodings::Greek },
    { "euc-jp", TextEncodings::EucJp },
    { "euc-kr", TextEncodings::EucKr },
    { "gb18030", TextEncodings::Gb18030 },
    { "gb2312", TextEncodings::Cp936 },
    { "gb_2312", TextEncodings::Cp936 },
    { "gb_2312-80", TextEncodings::Cp936 },
    { "gbk", TextEncodings::Cp936 },
    { "greek", TextEncodings::Greek },
    { "greek8", TextEncodings::Greek },
    { "hebrew", TextEncodings::Hebrew },
    { "hz-gb-2312", TextEncodings::HzGb2312 },
    { "ibm819", TextEncodings::Windows1252 },
    { "ibm866", TextEncodings::Ibm866 },
    { "iso-10646-ucs-2", TextEncodings::Utf16LE },
    { "iso-2022-jp", TextEncodings::Iso2022Jp },
    { "iso-8859-1", TextEncodings::Latin1 },
    { "iso-8859-10", TextEncodings::Latin6 },
    { "iso-8859-11", TextEncodings::Cp874 },
    { "iso-8859-13", TextEncodings::Latin7 },
    { "iso-8859-14", TextEncodings::Latin8 },
    { "iso-8859-15", TextEncodings::Latin9 },
    { "iso-8859-2", TextEncodings::Latin2 },
    { "iso-8859-3", TextEncodings::Latin3 },
    { "iso-8859-4", TextEncodings::Latin4 },
    { "iso-8859-5", TextEncodings::Cyrillic },
    { "iso-8859-6", TextEncodings::Arabic },
    { "iso-8859-6-e", TextEncodings::Arabic },
    { "iso-8859-6-i", TextEncodings::Arabic },
    { "iso-8859-7", TextEncodings::Greek },
    { "iso-8859-8", TextEncodings::Hebrew },
    { "iso-8859-8-e", TextEncodings::Hebrew },
    { "iso-8859-8-i", TextEncodings::Hebrew },
    { "iso-8859-9", TextEncodings::Windows1254 },
    { "iso-ir-100", TextEncodings::Latin1 },
    { "iso-ir-101", TextEncodings::Latin2 },
    { "iso-ir-109", TextEncodings::Latin3 },
    { "iso-ir-110", TextEncodings::Latin4 },
    { "iso-ir-126", TextEncodings::Greek },
    { "iso-ir-127", TextEncodings::Arabic },
    { "iso-ir-138", TextEncodings::Hebrew },
    { "iso-ir-144", TextEncodings::Cyrillic },
    { "iso-ir-148", TextEncodings::Windows1254 },
    { "iso-ir-149", TextEncodings::EucKr },
    { "iso-ir-157", TextEncodings::Latin6 },
    { "iso-ir-58", TextEncodings::Cp936 },
    { "iso8859-1", TextEncodings::Latin1 },
    { "iso8859-10", TextEncodings::Latin6 },
    { "iso8859-11", TextEncodings::Cp874 },
    { "iso8859-13", TextEncodings::Latin7 },
    { "iso8859-14", TextEncodings::Latin8 },
    { "iso8859-15", TextEncodings::Latin9 },
    { "iso8859-2", TextEncodings::Latin2 },
    { "iso8859-3", TextEncodings::Latin3 },
    { "iso8859-4", TextEncodings::Latin4 },
    { "iso8859-5", TextEncodings::Cyrillic },
    { "iso8859-6", TextEncodings::Arabic },
    { "iso8859-7", TextEncodings::Greek },
    { "iso8859-8", TextEncodings::Hebrew },
    { "iso8859-9", TextEncodings::Windows1254 },
    { "iso88591", TextEncodings::Latin1 },
    { "iso885910", TextEncodings::Latin6 },
    { "iso885911", TextEncodings::Cp874 },
    { "iso885913", TextEncodings::Latin7 },
    { "iso885914", TextEncodings::Latin8 },
    { "iso885915", TextEncodings::Latin9 },
    { "iso88592", TextEncodings::Latin2 },
    { "iso88593", TextEncodings::Latin3 },
    { "iso88594", TextEncodings::Latin4 },
    { "iso88595", TextEncodings::Cyrillic },
    { "iso88596", TextEncodings::Arabic },
    { "iso88597", TextEncodings::Greek },
    { "iso88598", TextEncodings::Hebrew },
    { "iso88599", TextEncodings::Windows1254 },
    { "iso_8859-1", TextEncodings::Latin1 },
    { "iso_8859-15", TextEncodings::Latin9 },
    { "iso_8859-1:1987", TextEncodings::Latin1 },
    { "iso_8859-2", TextEncodings::Latin2 },
    { "iso_8859-2:1987", TextEncodings::Latin2 },
    { "iso_8859-3", TextEncodings::Latin3 },
    { "iso_8859-3:1988", TextEncodings::Latin3 },
    { "iso_8859-4", TextEncodings::Latin4 },
    { "iso_8859-4:1988", TextEncodings::Latin4 },
    { "iso_8859-5", TextEncodings::Cyrillic },
    { "iso_8859-5:1988", TextEncodings::Cyrillic },
    { "iso_8859-6", TextEncodings::Arabic },
    { "iso_8859-6:1987", TextEncodings::Arabic },
    { "iso_8859-7", TextEncodings::Greek },
    { "iso_8859-7:1987", TextEncodings::Greek },
    { "iso_8859-8", TextEncodings::Hebrew },
    { "iso_8859-8:1988", TextEncodings::Hebrew },
    { "iso_8859-9", TextEncodings::Windows1254 },
    { "iso_8859-9:1989", TextEncodings::Windows1254 },
    { "koi", TextEncodings::Koi8R },
    { "koi8", TextEncodings::Koi8R },
    { "koi8-r", TextEncodings::Koi8R },
    { "koi8-ru", TextEncodings::Koi8U },
    { "koi8-u", TextEncodings::Koi8U },
    { "koi8_r", TextEncodings::Koi8R },
    { "korean", TextEncodings::EucKr },
    { "ks_c_5601-1987", TextEncodings::EucKr },
    { "ks_c_5601-1989", TextEncodings::EucKr },
    { "ksc5601", TextEncodings::EucKr },
    { "ksc_5601", TextEncodings::EucKr },
    { "l1", TextEncodings::Latin1 },
    { "l2", TextEncodings::Latin2 },
    { "l3", TextEncodings::Latin3 },
    { "l4", TextEncodings::Latin4 },
    { "l5", TextEncodings::Windows1254 },
    { "l6", TextEncodings::Latin6 },
    { "l9", TextEncodings::Latin9 },
    { "latin1", TextEncodings::Latin1 },
    { "latin2", TextEncodings::Latin2 },
    { "latin3", TextEncodings::Latin3 },
    { "latin4", TextEncodings::Latin4 },
    { "latin5", TextEncodings::Windows1254 },
    { "latin6", TextEncodings::Latin6 },
    { "logical", TextEncodings::Hebrew },
    { "mac", TextEncodings::MacRoman },
    { "macintosh", TextEncodings::MacRoman },
    { "ms932", TextEncodings::ShiftJis },
    { "ms_kanji", TextEncodings::ShiftJis },
    { "shift-jis", TextEncodings::ShiftJis },
    { "shift_jis", TextEncodings::ShiftJis },
    { "sjis", TextEncodings::ShiftJis },
    { "sun_eu_greek", TextEncodings::Greek },
    { "tis-620", TextEncodings::Tis620 },
    { "ucs-2", TextEncodings::Utf16LE },
    { "unicode", TextEncodings::Utf16LE },
    { "unicode-1-1-utf-8", TextEncodings::Utf8 },
    { "unicode11utf8", TextEncodings::Utf8 },
    { "unicode20utf8", TextEncodings::Utf8 },
    { "unicodefeff", TextEncodings::Utf16LE },
    { "unicodefffe", TextEncodings::Utf16BE },
    { "us-ascii", TextEncodings::Windows1252 },
    { "utf-16", TextEncodings::Utf16LE },
    { "utf-16be", TextEncodings::Utf16BE },
    { "utf-16le", TextEncodings::Utf16LE },
    { "utf-8", TextEncodings::Utf8 },
    { "utf8", TextEncodings::Utf8 },
    { "visual", TextEncodings::Hebrew },
    { "windows-1250", TextEncodings::Windows1250 },
    { "windows-1251", TextEncodings::Windows1251 },
    { "windows-1252", TextEncodings::Windows1252 },
    { "windows-1253", TextEncodings::Windows1253 },
    { "windows-1254", TextEncodings::Windows1254 },
    { "windows-1255", TextEncodings::Windows1255 },
    { "windows-1256", TextEncodings::Windows1256 },
    { "windows-1257", TextEncodings::Windows1257 },
    { "windows-1258", TextEncodings::Windows1258 },
    { "windows-31j", TextEncodings::ShiftJis },
    { "windows-874", TextEncodings::Cp874 },
    { "windows-949", TextEncodings::EucKr },
    { "x-cp1250", TextEncodings::Windows1250 },
    { "x-cp1251", TextEncodings::Windows1251 },
    { "x-cp1252", TextEncodings::Windows1252 },
    { "x-cp1253", TextEncodings::Windows1253 },
    { "x-cp1254", TextEncodings::Windows1254 },
    { "x-cp1255", TextEncodings::Windows1255 },
    { "x-cp1256", TextEncodings::Windows1256 },
    { "x-cp1257", TextEncodings::Windows1257 },
    { "x-cp1258", TextEncodings::Windows1258 },
    { "x-euc-jp", TextEncodings::EucJp },
    { "x-gbk", TextEncodings::Cp936 },
    { "x-mac-cyrillic", TextEncodings::MacCyrillic },
    { "x-mac-roman", TextEncodings::MacRoman },
    { "x-mac-ukrainian", TextEncodings::MacCyrillic },
    { "x-sjis", TextEncodings::ShiftJis },
    { "x-unicode20utf8", TextEncodings::Utf8 },
    { "x-x-big5", TextEncodings::Big5 },
};

// Covers every character used in the table, including the "." of "ansi_x3.4-1968" and the ":" of
// "iso_8859-1:1987". Capitals are missing because the caller has already lowered them.
bool isLabelCharacter(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':';
}

// What may stand between "charset" and its value, or close the value, in a meta element.
bool isTrimmedCharsetByte(char c) { return c == ' ' || c == '=' || c == '"' || c == '\''; }

} // namespace

// Cuts the charset value out of the raw bytes, before any decoding, by searching for "charset"
// ahead of the body. The result can still carry the rest of the element after the value;
// encodingForCharset() reads only the first word for its table search. No value comes back when
// the word or the closing ">" is missing; a value made up of trimmed characters alone gives an
// empty text.
std::optional<QString> TextDecoder::extractCharsetFromHTML(QByteArrayView page)
{
    // The limit below can become size() - 1, which would be negative for an empty page.
    if (page.isEmpty())
        return std::nullopt;
    // The first "body" bounds the search, so that the word "charset" in the page's running text is
    // not taken for a declaration. Only all-small and all-capital spellings are looked for.
    qsizetype limit = page.indexOf("body");
    if (limit < 0)
        limit = page.indexOf("BODY");
    if (limit < 0)
        limit = page.size() - 1;
    const QByteArrayView head = page.first(limit);
    qsizetype word = head.indexOf("charset");
    if (word < 0)
        word = head.indexOf("CHARSET");
    if (word < 0)
        return std::nullopt;
    // 7 is the length of "charset".
    const qsizetype valueStart = word + 7;
    // The ">" must lie before the limit too; an element cut off there gives no charset.
    const qsizetype close = head.indexOf('>', valueStart);
    if (close < 0)
        return std::nullopt;
    QByteArrayView value = head.sliced(valueStart, close - valueStart);
    // A charset name is plain ASCII, so any other byte shows that this is no usable declaration.
    for (const char c : value) {
        if (static_cast<unsigned char>(c) > 0x7F)
            return std::nullopt;
    }
    // Trims both ends, so ="utf-8" becomes utf-8. A "/" is not trimmed: ="utf-8" / becomes utf-8"
    // / and is cut at the quote later.
    while (!value.isEmpty() && isTrimmedCharsetByte(value.front()))
        value = value.sliced(1);
    while (!value.isEmpty() && isTrimmedCharsetByte(value.back()))
        value.chop(1);
    return QString::fromLatin1(value);
}

// Maps a charset name to an encoding, first by exact label and then by parts of the name. Returns
// None for an empty or unknown name, so the caller decides what to do without one.
TextEncoding TextDecoder::encodingForCharset(QStringView token)
{
    // The label is the token's first word, lower-cased: a meta element leaves '" /' or
    // '" http-equiv=...' after it, a header '; format=flowed'.
    char label[32];
    std::size_t length = 0;
    qsizetype i = 0;
    // Skips what may stand before the name, such as the quote in a header value of "utf-8".
    while (i < token.size() && (token[i].isSpace() || token[i] == u'"' || token[i] == u'\''))
        ++i;
    // Stops at the buffer's end as well as at the first foreign character. The longest label,
    // "cseucpkdfmtjapanese", has 19 characters, so a name cut off at 32 cannot match one by
    // mistake.
    for (; i < token.size() && length < sizeof label; ++i) {
        char16_t c = token[i].unicode();
        if (c >= 'A' && c <= 'Z')
            c = char16_t(c + ('a' - 'A'));
        if (!isLabelCharacter(c))
            break;
        label[length++] = char(c);
    }
    const std::string_view key(label, length);
    // The comparison must match the table's order, which is that of plain bytes.
    const auto found = std::lower_bound(std::begin(kEncodingLabels), std::end(kEncodingLabels), key,
        [](const EncodingLabel& entry, std::string_view k) { return entry.label < k; });
    if (found != std::end(kEncodingLabels) && found->label == key)
        return found->encoding;

    // Spellings outside the standard's list, read by the parts of their names.
    const auto has = [&token](QStringView part) { return token.contains(part, Qt::CaseInsensitive); };
    // These tests look at the whole token, not just its first word, and the first hit wins.
    // "8859-1" is also the start of "8859-10", hence the exclusion; a name like "x-iso-8859-1"
    // gets here and gives Latin-1.
    if (has(u"8859-1") && !has(u"8859-10"))
        return TextEncodings::Latin1;
    if (has(u"8859-2"))
        return TextEncodings::Latin2;
    if (has(u"1252"))
        return TextEncodings::Windows1252;
    if (has(u"620"))
        return TextEncodings::Tis620;
    if (has(u"874"))
        return TextEncodings::Cp874;
    if (has(u"shift_jis"))
        return TextEncodings::ShiftJis;
    // This and the "2312-80" test must come before the plain "2312" one, which would match both
    // kinds of name and give Cp936.
    if (has(u"hz-gb-2312"))
        return TextEncodings::HzGb2312;
    if (has(u"2312-80"))
        return TextEncodings::Gb2312;
    if (has(u"big5"))
        return TextEncodings::Big5;
    if (has(u"2312"))
        return TextEncodings::Cp936;
    return TextEncodings::None;
}

// Finds the charset parameter of a content type: Text/HTML; Charset="UTF-8" is lowered, split at
// ";" and gives Utf8. The quotes may stay, as encodingForCharset() skips them.
TextEncoding TextDecoder::encodingOfContentType(QByteArrayView contentType)
{
    // RFC 9110 section 8.3: type/subtype followed by ";"-separated parameters, names in any case,
    // values perhaps quoted.
    const QByteArray lower = contentType.toByteArray().toLower();
    // mid(1) drops the media type, which is the piece before the first ";". With no parameters the
    // list is empty and the result is None.
    for (const QByteArray& parameter : lower.split(';').mid(1)) {
        const qsizetype equals = parameter.indexOf('=');
        // The name is trimmed because a space usually follows the ";". A piece without "=" is
        // passed over.
        if (equals < 0 || parameter.first(equals).trimmed() != "charset")
            continue;
        // The first charset parameter decides, even when its name is unknown and the answer is
        // None; later ones are not read.
        return encodingForCharset(QString::fromLatin1(parameter.sliced(equals + 1)).trimmed());
    }
    return TextEncodings::None;
}

// Compares the first bytes with the three marks. It only reports the encoding; the mark itself
// stays in the bytes.
TextEncoding TextDecoder::encodingOfByteOrderMark(QByteArrayView page)
{
    if (page.startsWith("\xEF\xBB\xBF"))
        return TextEncodings::Utf8;
    if (page.startsWith("\xFF\xFE"))
        return TextEncodings::Utf16LE;
    if (page.startsWith("\xFE\xFF"))
        return TextEncodings::Utf16BE;
    return TextEncodings::None;
}

// What the page says about itself, with the byte order mark ahead of the markup. None stands both
// for a page that declares nothing and for a charset that is not known.
TextEncoding TextDecoder::encodingDeclaredByPage(QByteArrayView page)
{
    if (const TextEncoding mark = encodingOfByteOrderMark(page); mark != TextEncodings::None)
        return mark;
    const std::optional<QString> charset = extractCharsetFromHTML(page);
    if (!charset)
        return TextEncodings::None;
    const TextEncoding declared = encodingForCharset(*charset);
    // HTML "prescan a byte stream to determine its encoding": a meta element that could be read
    // as ASCII cannot be UTF-16, and the page is UTF-8.
    if (declared == TextEncodings::Utf16LE || declared == TextEncodings::Utf16BE)
        return TextEncodings::Utf8;
    return declared;
}

// Tries the chosen encoding and then the fallbacks in their fixed order; the first that yields a
// text wins. An empty input and a failure of every attempt both return a null QString, so callers
// cannot tell them apart by the result.
QString TextDecoder::decodeWithFallbacks(QByteArrayView bytes) const
{
    if (bytes.isEmpty())
        return QString();
    // With no encoding chosen the first attempt is left out and the fallbacks do all the work.
    if (m_useEncoding != TextEncodings::None) {
        if (auto text = TextCodec::decode(bytes, m_useEncoding))
            return std::move(*text);
    }
    // Reached only when the chosen encoding gave no text or none was set; the level is asked first
    // so that the message is not formatted for nothing.
    if (Log::enabled(1))
        Log::format(1, "unable to make string using encoding %i, trying other encodings", int(m_useEncoding));
    // UTF-8 stands before Latin-1 because Latin-1 has a character for every byte value: tried
    // first, it could read UTF-8 text as pairs of wrong characters.
    for (const TextEncoding fallback :
        { TextEncodings::Utf8, TextEncodings::Latin1, TextEncodings::Utf16, TextEncodings::Ascii }) {
        if (auto text = TextCodec::decode(bytes, fallback))
            return std::move(*text);
    }
    return QString();
}

namespace {

// Printable ASCII with no reference, no pair of spaces and no space at either end: decoding in
// an encoding that keeps ASCII as it is, replacing references, trimming, and removing or folding
// line breaks all leave such bytes as they are. Most link URLs and texts are.
bool isPlainAsciiText(const char* bytes, qsizetype length)
{
    // Reads the first and last byte, so the length must be at least 1; the caller checks that.
    if (bytes[0] == ' ' || bytes[length - 1] == ' ')
        return false;
    for (qsizetype i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // Looking at bytes[i + 1] stays inside the buffer: the last byte is known not to be a
        // space, so a space always has a byte after it. "About us" passes, while "a  b" and "a&b"
        // do not.
        if (c < 0x20 || c > 0x7e || c == '&' || (c == ' ' && bytes[i + 1] == ' '))
            return false;
    }
    return true;
}

} // namespace

QString TextDecoder::unescapedStringFromBufferLengthReturnsAreSeparators(
    const char* buffer, qsizetype length, bool returnsAreSeparators) const
{
    // Settles null and empty input here, which both the short path and the decoding below rely on.
    if (length <= 0 || !buffer)
        return QString();
    // The short path is open only for encodings in which an ASCII byte stands for itself. In
    // UTF-16, for one, the same bytes would pair up into other characters, so such text must go
    // through the decoder.
    if ((m_useEncoding == TextEncodings::Utf8 || m_useEncoding == TextEncodings::Latin1
            || m_useEncoding == TextEncodings::Ascii)
        && isPlainAsciiText(buffer, length)) {
        QString plain = QString::fromLatin1(buffer, length);
        // Frees spare room, as at the end of the long path.
        plain.squeeze();
        return plain;
    }
    // References are replaced before trimming, so a "&nbsp;" or "&#32;" at either end goes too.
    // Trimming in turn comes before the folding, so breaks at the ends vanish instead of turning
    // into spaces.
    QString text = unescapeEntities(decodeWithFallbacks(QByteArrayView(buffer, length))).trimmed();
    if (returnsAreSeparators) {
        // With separators "One\r\nTwo" becomes "One Two"; in the other branch the breaks are
        // dropped and it becomes "OneTwo", which suits a value broken across lines.
        text = foldLineBreaksIntoSpaces(std::move(text));
    } else {
        if (text.contains(u'\r'))
            text.remove(u'\r');
        if (text.contains(u'\n'))
            text.remove(u'\n');
    }
    // Titles, link texts and headings stay in the records for the whole scan. Decoding sizes
    // the text for the bytes it came from, and trimming, folding and entities only shorten it
    // in place, so hand back exactly the room the characters need.
    text.squeeze();
    return text;
}

QString TextDecoder::unescapeEntities(const QString& text)
{
    // A text without "&" can hold no reference. QString shares its data, so returning it copies no
    // characters.
    if (!text.contains(u'&'))
        return text;
    return gtmStringByUnescapingFromHTML(text);
}

QString TextDecoder::gtmStringByUnescapingFromHTML(QStringView text)
{
    // A reference runs from an "&" to the first ";" before the next "&"; the candidates never
    // overlap, so one left-to-right pass gives the same result as replacing them from the end,
    // and no replacement is read again.
    const qsizetype n = text.size();
    QString out;
    // A replacement puts one unit in place of at least four, so the result never outgrows n and
    // this room is enough.
    out.reserve(n);
    // Everything before this index is already in "out" or replaced there. Text between references
    // is copied in one run when the next replacement is made, or at the end.
    qsizetype copiedUpTo = 0;
    qsizetype i = text.indexOf(u'&');
    while (i >= 0 && i < n) {
        qsizetype j = i + 1;
        // Candidates longer than 10 characters are never replaced, so look no further.
        while (j < n && j - i < 10 && text[j] != u';' && text[j] != u'&')
            ++j;
        // The shortest reference accepted has four characters, as in "&lt;". That leaves at least
        // two between "&" and ";", so inner[0] and sliced(1) below are always valid. A scan
        // stopped by another "&" or by the length bound fails the ";" test.
        if (j < n && text[j] == u';' && j - i + 1 >= 4) {
            const QStringView inner = text.sliced(i + 1, j - i - 1);
            const std::optional<char16_t> unit
                = inner[0] == u'#' ? numericReference(inner.sliced(1)) : namedReference(inner);
            if (unit) {
                out.append(text.sliced(copiedUpTo, i - copiedUpTo));
                out.append(QChar(*unit));
                copiedUpTo = j + 1;
                // Searching behind the ";" keeps a replacement from being read again: "&amp;lt;"
                // gives "&lt;" and not "<".
                i = text.indexOf(u'&', j + 1);
                continue;
            }
        }
        // Nothing was replaced, so the "&" stays as text. The search restarts right after it
        // rather than at j, so an "&" that ended the scan gets its own turn: in "AT&T &amp; Co"
        // the first stays and the second is replaced.
        i = text.indexOf(u'&', i + 1);
    }
    // Copies what follows the last replacement, or the whole text when there was none.
    out.append(text.sliced(copiedUpTo));
    return out;
}

// Strips one character from both ends of a C string, in place. The buffer must be writable and end
// in a null byte; the same character inside the string stays. With "/" the text "//a/b//" becomes
// "a/b".
void TextDecoder::trimThisCharacterFromUrl(char character, char* text)
{
    if (!text)
        return;
    std::size_t length = std::strlen(text);
    std::size_t start = 0;
    while (start < length && text[start] == character)
        ++start;
    // Comparing with start rather than 0 stops the two loops from crossing. A string made up of
    // the character alone ends with length equal to start and becomes empty.
    while (length > start && text[length - 1] == character)
        --length;
    // Source and target overlap when the front is cut, which memmove allows and memcpy does not.
    std::memmove(text, text + start, length - start);
    // The old terminator was not moved along, so the shortened text needs a new one. The index is
    // at most the old length and so lies within the buffer.
    text[length - start] = '\0';
}
