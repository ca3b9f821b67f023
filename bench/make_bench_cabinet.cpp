// Writes a large cabinet for the search benchmark: an index of FOLDERS folders and FILES
// message files spread over them, with sizes like those of a real cabinet (mostly a few
// kilobytes, a long tail up to a few hundred), every record type, thread files of 2 to 30
// messages and a few files that are not message files. The same arguments give the same bytes.
//
// usage: make_bench_cabinet DIRECTORY [FILES [FOLDERS]]     (defaults 50000 and 40)
// Writes DIRECTORY/CAB/cabinet.dat and DIRECTORY/CAB/BENCHnnn/...
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/cabinet_writer.h"

namespace {

// A small deterministic generator (xorshift64*), so the cabinet is the same on every machine.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed | 1) {}
  std::uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 2685821657736338717ull;
  }
  int Below(int bound) { return static_cast<int>(Next() % static_cast<std::uint64_t>(bound)); }
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
  bool Chance(double p) { return Unit() < p; }

 private:
  std::uint64_t state_;
};

const char* const kWords[] = {
    "the",      "of",        "and",     "to",      "a",       "in",       "is",           "it",        "you",
    "that",     "for",       "was",     "on",      "are",     "with",     "as",           "be",        "at",
    "have",     "this",      "from",    "or",      "by",      "not",      "but",          "what",      "all",
    "were",     "when",      "we",      "there",   "can",     "an",       "your",         "which",     "their",
    "said",     "if",        "do",      "will",    "each",    "about",    "how",          "up",        "out",
    "them",     "then",      "she",     "many",    "some",    "so",       "these",        "would",     "other",
    "into",     "has",       "more",    "her",     "two",     "like",     "him",          "see",       "time",
    "could",    "no",        "make",    "than",    "first",   "been",     "its",          "who",       "now",
    "people",   "my",        "made",    "over",    "did",     "down",     "only",         "way",       "find",
    "use",      "may",       "water",   "long",    "little",  "very",     "after",        "words",     "called",
    "just",     "where",     "most",    "know",    "club",    "meeting",  "garden",       "recipe",    "software",
    "modem",    "download",  "forum",   "message", "weekend", "village",  "committee",    "minutes",   "agenda",
    "holiday",  "ferry",     "library", "members", "caf\xE9", "na\xEFve", "r\xE9sum\xE9", "M\xFCller", "Stra\337e",
    "se\xF1or", "fa\347ade",
};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

const char* const kNames[] = {"Margaret Hollis", "Sam Carver",    "Priya Raman",    "Tomas Brennick", "Ruth Okafor",
                              "Hank Delaney",    "Lucia Moretti", "Olaf Lindqvist", "Grace Smith",    "Ben Smithers",
                              "Ada Quill",       "Noor Haddad",   "Ivan Petrov",    "Mei Chen",       "Jo Marsh"};
constexpr int kNameCount = sizeof kNames / sizeof kNames[0];

const char* const kSubjects[] = {
    "Meeting next week",        "Re: budget for the fair", "Modem settings",  "Garden forum notes", "Holiday plans",
    "Minutes of the committee", "Recipe exchange",         "Software update", "Library hours",      "Ferry times"};
constexpr int kSubjectCount = sizeof kSubjects / sizeof kSubjects[0];

// Text sizes: log-normal around 2.5 KB, a long tail, at most 400 KB.
std::size_t TextSize(Random& random) {
  double normal = std::sqrt(-2.0 * std::log(random.Unit() + 1e-12)) * std::cos(6.283185307179586 * random.Unit());
  double size = std::exp(7.8 + 1.1 * normal);
  return static_cast<std::size_t>(size < 20 ? 20 : (size > 400000 ? 400000 : size));
}

// Words in lines of about 70 characters with CR LF ends. About one text in 60 holds the word
// "quarterly" and about one in 40 the name "Smith", which the benchmark's queries look for.
std::string Text(Random& random, std::size_t size) {
  std::string text;
  text.reserve(size + 80);
  const bool rare = random.Chance(1.0 / 60);
  const bool name = random.Chance(1.0 / 40);
  std::size_t line = 0;
  while (text.size() < size) {
    const char* word = kWords[random.Below(kWordCount)];
    text += word;
    line += std::char_traits<char>::length(word) + 1;
    if (line > 70) {
      text += "\r\n";
      line = 0;
    } else {
      text += ' ';
    }
  }
  if (rare) text.insert(random.Below(static_cast<int>(text.size())), " quarterly ");
  if (name) text.insert(random.Below(static_cast<int>(text.size())), " Smith ");
  return text;
}

fixtures::Date SomeDate(Random& random) { return {1 + random.Below(28), 1 + random.Below(12), 1993 + random.Below(5)}; }

fixtures::Message Message(Random& random, int type) {
  fixtures::Message message;
  message.recordType = type;
  message.sent = SomeDate(random);
  if (random.Chance(0.7)) message.received = SomeDate(random);
  message.subject = kSubjects[random.Below(kSubjectCount)];
  message.authorName = kNames[random.Below(kNameCount)];
  message.authorAddress = "user" + std::to_string(random.Below(10000)) + "@service.example";
  message.recipientName = kNames[random.Below(kNameCount)];
  message.recipientAddress = "member" + std::to_string(random.Below(10000)) + "@service.example";
  message.text = Text(random, TextSize(random));
  return message;
}

std::string FileBytes(Random& random) {
  const double kind = random.Unit();
  if (kind < 0.01) return Text(random, TextSize(random));  // not a message file
  if (kind < 0.11) {
    fixtures::Message thread = Message(random, 3);
    std::vector<fixtures::ThreadMessage> messages(2 + random.Below(29));
    for (fixtures::ThreadMessage& m : messages) {
      m.sent = SomeDate(random);
      if (random.Chance(0.5)) m.received = SomeDate(random);
      m.authorName = kNames[random.Below(kNameCount)];
      m.authorAddress = "user" + std::to_string(random.Below(10000)) + "@service.example";
      m.recipientName = kNames[random.Below(kNameCount)];
      m.recipientAddress = "member" + std::to_string(random.Below(10000)) + "@service.example";
      m.text = Text(random, TextSize(random) / 3 + 20);
    }
    return fixtures::ThreadFileBytes(thread, messages);
  }
  static const int kTypes[] = {1, 1, 1, 1, 1, 2, 2, 5, 6, 4};
  return fixtures::MessageFileBytes(Message(random, kTypes[random.Below(10)]));
}

}  // namespace

int main(int argc, char** argv) {
  const char kUsage[] = "usage: make_bench_cabinet DIRECTORY [FILES [FOLDERS]]\n";
  // An option is never taken for the directory to write into.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc < 2 || argc > 4 || argv[1][0] == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string root = std::string(argv[1]) + "/CAB/";
  const long files = argc > 2 ? std::atol(argv[2]) : 50000;
  const long folders = argc > 3 ? std::atol(argv[3]) : 40;
  if (files < 1 || folders < 1 || folders > 999) {
    std::fprintf(stderr, "make_bench_cabinet: FILES >= 1, 1 <= FOLDERS <= 999\n");
    return 2;
  }
  std::vector<fixtures::FolderRecord> records;
  for (long f = 0; f < folders; ++f) {
    char reference[16], name[24];
    std::snprintf(reference, sizeof reference, "BENCH%03ld", f + 1);
    std::snprintf(name, sizeof name, "Bench folder %03ld", f + 1);
    records.push_back({reference, name});
  }
  if (!fixtures::WriteBytes(root + "cabinet.dat", fixtures::CabinetIndexBytes(records))) {
    std::fprintf(stderr, "make_bench_cabinet: cannot write %scabinet.dat\n", root.c_str());
    return 1;
  }
  Random random(0x5EED);
  for (long i = 0; i < files; ++i) {
    char name[48];
    std::snprintf(name, sizeof name, "BENCH%03ld/M%07ld.MSG", i % folders + 1, i + 1);
    if (!fixtures::WriteBytes(root + name, FileBytes(random))) {
      std::fprintf(stderr, "make_bench_cabinet: cannot write %s%s\n", root.c_str(), name);
      return 1;
    }
  }
  return 0;
}
