// The face a font is made with, against fontconfig's own match: for every
// installed scalable family in each weight and slant, the font opens the
// file that fontconfig matches when the match carries the family's name.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <utility>

#include <velmapi/gdi.h>

namespace {

// The mappings of font files, by address and path: FreeType maps a face's
// file while the face lives. A face opened maps its file anew, before the
// cache of faces may close another one.
std::set<std::pair<std::string, std::string>> MappedFontFiles() {
  std::ifstream maps("/proc/self/maps");
  std::set<std::pair<std::string, std::string>> files;
  for (std::string line; std::getline(maps, line);) {
    const size_t path = line.find('/');
    if (path != std::string::npos && (line.ends_with(".ttf") || line.ends_with(".otf") || line.ends_with(".ttc"))) {
      files.emplace(line.substr(0, line.find(' ')), line.substr(path));
    }
  }
  return files;
}

// fontconfig's match for the family in the weight and slant, when it
// carries the family's name (case ignored); "" otherwise.
std::string FontconfigChoice(FcConfig* config, const std::string& family, bool bold, bool italic) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  std::string file;
  FcChar8* name = nullptr;
  bool named = false;
  for (int i = 0; match && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    named = named || strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0;
  }
  if (named && FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch) file = reinterpret_cast<const char*>(name);
  if (match) FcPatternDestroy(match);
  return file;
}

TEST(FaceChoice, EveryFamilyOpensTheFileFontconfigMatches) {
  // The registry and its stock font, made by the first call, open a face too.
  ASSERT_GE(GdiObjectCount(), 0);
  FcConfig* config = FcInitLoadConfigAndFonts();
  ASSERT_NE(config, nullptr);
  FcPattern* scalable = FcPatternCreate();
  FcPatternAddBool(scalable, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(config, scalable, objects);
  std::set<std::string> families;
  FcChar8* name = nullptr;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k) {
      families.insert(reinterpret_cast<const char*>(name));
    }
  }
  int32_t compared = 0;
  LONG height = -6990;  // heights no other test uses
  for (const std::string& family : families) {
    for (const bool bold : {false, true}) {
      for (const bool italic : {false, true}) {
        SCOPED_TRACE(family + (bold ? " bold" : "") + (italic ? " italic" : ""));
        const std::string expected = FontconfigChoice(config, family, bold, italic);
        if (expected.empty()) continue;
        LOGFONTA logfont = {};
        logfont.lfHeight = --height;  // a height no font had, so that its face is opened
        logfont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        logfont.lfItalic = italic ? 1 : 0;
        std::strncpy(logfont.lfFaceName, family.c_str(), LF_FACESIZE - 1);
        if (family.size() >= LF_FACESIZE) continue;
        const auto before = MappedFontFiles();
        const HFONT font = CreateFontIndirectA(&logfont);
        ASSERT_NE(font, nullptr);
        std::set<std::string> opened;
        for (const auto& mapping : MappedFontFiles()) {
          if (!before.contains(mapping)) opened.insert(mapping.second);
        }
        DeleteObject(font);
        EXPECT_EQ(opened, std::set<std::string>{expected});
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 0);
  FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(scalable);
  FcConfigDestroy(config);
}

}  // namespace
