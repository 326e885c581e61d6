// Writes files as C++ units the program is compiled with, so it needs no files beside
// itself:
//   halcyra_embed <output folder> <file>...
// writes, in the output folder,
//   BinaryData.h     for each file `name.ext`: `BinaryData::name_ext` (its bytes) and
//                    `BinaryData::name_extSize`; the list of names and file names, and
//                    the two lookups by name
//   BinaryData0.cpp  the lookups and the two lists, in the order of the arguments
//   BinaryData<i>.cpp (i = 1, 2, ...) the bytes of the i-th file, followed by two zero
//                    bytes, which the size does not count
// The interface is that of the framework's binary-data units, which this replaces: the
// framework writes each byte as a number in a list, which the compiler reads for a
// minute for a picture of ten megabytes; written as one string of escapes, the same
// bytes take it a second or two. Only what has changed is written again, so an
// unchanged picture is not compiled again.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct Embedded
{
    std::string path, fileName, name;
    std::vector<unsigned char> bytes;
};

[[noreturn]] void fail (const std::string& message)
{
    std::fprintf (stderr, "halcyra_embed: %s\n", message.c_str());
    std::exit (1);
}

std::string fileNameOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

// "knob_frames_0.png" -> "knob_frames_0_png": every character that cannot stand in
// an identifier becomes '_', and a leading digit gets one in front.
std::string identifierOf (const std::string& fileName)
{
    std::string name;
    for (const char c : fileName)
    {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += letterOrDigit ? c : '_';
    }
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        name.insert (0, "_");
    return name;
}

// The lookup's hash of a name, as the generated lookup computes it at run time.
unsigned int hashOf (const std::string& name)
{
    unsigned int hash = 0;
    for (const char c : name)
        hash = 31 * hash + (unsigned int) c;
    return hash;
}

std::vector<unsigned char> readAll (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    if (! in)
        fail ("cannot read " + path);
    std::vector<unsigned char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    if (in.bad())
        fail ("cannot read " + path);
    if (bytes.size() > 0x7fffffff - 2)
        fail (path + " is too large to embed");
    return bytes;
}

// Writes `text` to `path` unless the file already holds exactly that.
void writeIfChanged (const std::string& path, const std::string& text)
{
    {
        std::ifstream existing (path, std::ios::binary);
        if (existing)
        {
            const std::string old ((std::istreambuf_iterator<char> (existing)), std::istreambuf_iterator<char>());
            if (old == text)
                return;
        }
    }
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (! out)
        fail ("cannot write " + path);
}

const char* const generatedNote = "// Written by halcyra_embed (tools/embed) at build time; edits are overwritten.\n";

std::string header (const std::vector<Embedded>& files)
{
    std::ostringstream h;
    h << generatedNote << "\n#pragma once\n\nnamespace BinaryData\n{\n";
    for (auto& f : files)
        h << "    extern const char*   " << f.name << ";\n"
          << "    const int            " << f.name << "Size = " << f.bytes.size() << ";\n\n";
    h << "    // Number of elements in the namedResourceList and originalFileNames arrays.\n"
         "    const int namedResourceListSize = " << files.size() << ";\n\n"
         "    // Points to the start of a list of resource names.\n"
         "    extern const char* namedResourceList[];\n\n"
         "    // Points to the start of a list of resource filenames.\n"
         "    extern const char* originalFilenames[];\n\n"
         "    // The data and size of the resource of this name (matched by the name's hash),\n"
         "    // or a null pointer and a size of 0 if there is none.\n"
         "    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);\n\n"
         "    // The original file name of the resource of this name, or a null pointer if\n"
         "    // there is none (a null name included).\n"
         "    const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);\n"
         "}\n";
    return h.str();
}

std::string lookups (const std::vector<Embedded>& files)
{
    std::ostringstream c;
    c << generatedNote << "\n#include \"BinaryData.h\"\n\n#include <cstring>\n\nnamespace BinaryData\n{\n"
      << "const char* getNamedResource (const char* resourceNameUTF8, int& numBytes)\n{\n"
         "    unsigned int hash = 0;\n\n"
         "    if (resourceNameUTF8 != nullptr)\n"
         "        while (*resourceNameUTF8 != 0)\n"
         "            hash = 31 * hash + (unsigned int) *resourceNameUTF8++;\n\n"
         "    switch (hash)\n    {\n";
    for (auto& f : files)
    {
        char label[16];
        std::snprintf (label, sizeof (label), "0x%08x", hashOf (f.name));
        c << "        case " << label << ":  numBytes = " << f.bytes.size() << "; return " << f.name << ";\n";
    }
    c << "        default: break;\n    }\n\n    numBytes = 0;\n    return nullptr;\n}\n\n";
    c << "const char* namedResourceList[] =\n{\n";
    for (size_t i = 0; i < files.size(); ++i)
        c << "    \"" << files[i].name << "\"" << (i + 1 < files.size() ? "," : "") << "\n";
    c << "};\n\nconst char* originalFilenames[] =\n{\n";
    for (size_t i = 0; i < files.size(); ++i)
        c << "    \"" << files[i].fileName << "\"" << (i + 1 < files.size() ? "," : "") << "\n";
    c << "};\n\n"
         "const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)\n{\n"
         "    for (unsigned int i = 0; i < (sizeof (namedResourceList) / sizeof (namedResourceList[0])); ++i)\n"
         "        if (resourceNameUTF8 != nullptr && strcmp (namedResourceList[i], resourceNameUTF8) == 0)\n"
         "            return originalFilenames[i];\n\n"
         "    return nullptr;\n}\n}\n";
    return c.str();
}

// One string literal of \x escapes: each escape ends where the next backslash starts,
// so no digit that follows is taken into it. The literal's own terminating zero is
// the second trailing zero.
std::string dataUnit (const Embedded& f, size_t index)
{
    static const char digits[] = "0123456789abcdef";
    std::string c = generatedNote;
    c += "\nnamespace BinaryData\n{\n// " + f.fileName + "\nstatic const unsigned char data" + std::to_string (index) + "["
         + std::to_string (f.bytes.size() + 2) + "] =\n\"";
    c.reserve (c.size() + f.bytes.size() * 4 + f.bytes.size() / 32 * 3 + 256);
    for (size_t i = 0; i < f.bytes.size(); ++i)
    {
        c += '\\';
        c += 'x';
        c += digits[f.bytes[i] >> 4];
        c += digits[f.bytes[i] & 15];
        if (i % 256 == 255)
            c += "\"\n\"";   // adjacent literals join into one
    }
    c += "\\0\";\n\nconst char* " + f.name + " = (const char*) data" + std::to_string (index) + ";\n}\n";
    return c;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
        fail ("usage: halcyra_embed <output folder> <file>...");

    const std::string out = argv[1];
    std::vector<Embedded> files;
    for (int i = 2; i < argc; ++i)
    {
        Embedded f;
        f.path = argv[i];
        f.fileName = fileNameOf (f.path);
        f.name = identifierOf (f.fileName);
        for (auto& other : files)
            if (other.name == f.name)
                fail (f.path + " and " + other.path + " would have the same name " + f.name);
        f.bytes = readAll (f.path);
        files.push_back (std::move (f));
    }

    writeIfChanged (out + "/BinaryData.h", header (files));
    writeIfChanged (out + "/BinaryData0.cpp", lookups (files));
    for (size_t i = 0; i < files.size(); ++i)
        writeIfChanged (out + "/BinaryData" + std::to_string (i + 1) + ".cpp", dataUnit (files[i], i + 1));
    return 0;
}
