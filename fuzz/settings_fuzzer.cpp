// libFuzzer target: any bytes as a settings file. Besides crashes, leaks and
// undefined behaviour it checks that
//   - loading from memory and from a file agree;
//   - only the settings errors leave a read (no other exception);
//   - a loaded document saves to text that loads again, and saving that
//     gives the same text (one round reaches a fixed point);
//   - values written into it survive UpdateFile and a reload.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "common/Utf8.h"
#include "settings/XMLIniFiles.h"
#include "settings/XmlCheck.h"

using namespace pelnora::settings;
using pelnora::Utf8ToWide;

namespace {

using pelnora::fuzz::Broken;
using pelnora::fuzz::FileName;
using pelnora::fuzz::IsUtf8;
using pelnora::fuzz::WriteFile;

template <typename F>
void Settle(F&& f) {
    try {
        f();
    } catch (const ESettingsError&) {}
}

// Every reader on every child of the node, a bounded number of them.
void ReadAll(TXMLIniFile& ini, const XMLNode& parent) {
    int budget = 32;
    for (XMLNode child = parent.FirstChild(); child && budget-- > 0; child = child.NextSibling()) {
        const std::wstring name = child.NodeName();
        Settle([&] { ini.ReadBool(name, false, parent); });
        Settle([&] { ini.ReadInteger(name, 0, parent); });
        Settle([&] { ini.ReadInt64(name, 0, parent); });
        Settle([&] { ini.ReadFloat(name, 0, parent); });
        Settle([&] { ini.ReadCurrency(name, {}, parent); });
        Settle([&] { ini.ReadDateTime(name, 0, parent); });
        Settle([&] { ini.ReadString(name, L"", parent); });
        Settle([&] { ini.ReadExpandString(name, L"", parent); });
        Settle([&] { ini.GetNodeType(name, parent); });
        Settle([&] {
            std::vector<std::uint8_t> bytes;
            ini.ReadBinaryData(name, bytes, parent);
        });
        if (child.Kind() == XMLNodeKind::Element) {
            Settle([&] { ini.NodeExists(L"/" + name); });
            Settle([&] { ini.HasChildNodes(child); });
        }
    }
}

std::wstring XmlSafe(std::wstring text) {
    for (wchar_t& c : text)
        if (!IsXmlChar(static_cast<char32_t>(c)) ||
            (sizeof(wchar_t) == 2 && c >= 0xD800 && c <= 0xDFFF))
            c = L'?';
    return text;
}

void CheckSaveIsStable(const DomDocumentRef& document) {
    const std::string once = document->SaveToString();
    DomDocumentRef again;
    try {
        again = DomDocument::Parse(once, L"");
    } catch (const EDOMParseError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Broken("a saved document does not load");
    }
    if (again->SaveToString() != once) Broken("saving a reloaded document changes it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    DomDocumentRef parsed;
    try {
        parsed = DomDocument::Parse(bytes, L"");
    } catch (const EDOMParseError& e) {
        if (!IsUtf8(e.what()) || e.Line() < 1 || e.SrcText().size() > 240)
            Broken("bad parse error");
    }
    if (parsed) CheckSaveIsStable(parsed);

    WriteFile(bytes);
    std::unique_ptr<TXMLIniFile> ini;
    try {
        ini = std::make_unique<TXMLIniFile>(FileName(), InvariantFormatSettings());
    } catch (const EDOMParseError&) {
        if (parsed) Broken("the file fails to load where the same bytes parse");
        return 0;
    }
    if (!parsed) Broken("the file loads where the same bytes do not parse");

    ReadAll(*ini, ini->RootNode());
    if (XMLNode first = ini->RootNode().FirstChild()) ReadAll(*ini, first);

    // Values derived from the input, written into a node of our own.
    const std::wstring text = XmlSafe(Utf8ToWide(bytes.substr(0, 256)));
    std::vector<std::uint8_t> blob(data, data + std::min<std::size_t>(size, 64));
    std::int64_t number = 0;
    double real = 0;
    std::memcpy(&number, data, std::min<std::size_t>(size, sizeof number));
    std::memcpy(&real, data + size / 2, std::min<std::size_t>(size - size / 2, sizeof real));
    // Somewhere in the years 10 to 8200, to the microday.
    const TDateTime when =
        std::fabs(static_cast<double>(number % 3'000'000'000'000)) / 1e6 - 690000.0;
    bool written = false;
    Settle([&] {
        ini->OpenNode(L"/FuzzNode/Values", true);
        ini->WriteString(L"Text", text);
        ini->WriteBinaryData(L"Blob", blob);
        ini->WriteInt64(L"Number", number);
        ini->WriteFloat(L"Real", real);
        ini->WriteCurrency(L"Amount", Currency{number});
        ini->WriteDateTime(L"When", when);
        written = true;
    });
    // A name taken from the input: valid or refused, never anything else.
    const std::wstring key = Utf8ToWide(bytes.substr(0, 8));
    Settle([&] { ini->WriteInteger(key, 1); });
    ini->CreateNode(key);
    ini->DeleteNode(key);
    CheckSaveIsStable(ini->XMLDocument());
    ini->UpdateFile();

    TXMLIniFile reloaded(FileName(), InvariantFormatSettings());
    if (!written) return 0;  // the input held a value element of that name that refused text
    if (!reloaded.OpenNode(L"/FuzzNode/Values", false)) Broken("the written node is gone");
    const std::wstring textBack = reloaded.ReadString(L"Text", L"-");
    if (textBack != text) Broken("a string did not survive");
    std::vector<std::uint8_t> blobBack;
    reloaded.ReadBinaryData(L"Blob", blobBack);
    if (blobBack != blob) Broken("a byte array did not survive");
    if (reloaded.ReadInt64(L"Number", 0) != number) Broken("an Int64 did not survive");
    const TFormatSettings formats = InvariantFormatSettings();
    if (FloatToText(reloaded.ReadFloat(L"Real", 0), formats) != FloatToText(real, formats))
        Broken("a float did not survive");
    if (reloaded.ReadCurrency(L"Amount", {}) != Currency{number})
        Broken("an amount did not survive");
    if (DateTimeToText(reloaded.ReadDateTime(L"When", 0), formats) != DateTimeToText(when, formats))
        Broken("a date did not survive");
    return 0;
}
