// Writes the demo cabinet into the directory given as the only argument:
//   DIRECTORY/CAB/cabinet.dat       the index: twelve folders and one empty slot
//   DIRECTORY/CAB/<folder>/...      one directory per folder, named 8 + 3 from its reference
//   DIRECTORY/basket.in, basket.out the two baskets beside the cabinet directory
// Every record type is present (1 to 6, thread files of several messages, the unknown types 9
// and 255), with a few files that are not messages and one folder without files. The content is
// fixed, so every run writes the same bytes.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "tools/cabinet_writer.h"

namespace {

using fixtures::Date;
using fixtures::Message;
using fixtures::ThreadMessage;

// Holds bare pointers, which is enough because every Person here is built from string literals
// that live for the whole run. Mail and Post copy both strings into std::string fields, so the
// records they build do not refer back to the Person.
struct Person {
  const char* name;
  const char* address;
};

// The cabinet's owner, and the people who write to them.
const Person kSam{"Sam Carver", "SamCarver"};
// A new correspondent needs just one more constant, since the name and address fields are filled
// from these through Mail and Post. Each string is stored behind a one-byte count, so keep it
// within 255 bytes; "Benedict Ashdown" takes 17 bytes in a file, count included.
const Person kMargaret{"Margaret Hollis", "MHollis"};
const Person kTomas{"Tomas Brennick", "TBrennick"};
const Person kPriya{"Priya Raman", "PRaman"};
const Person kOlaf{"Olaf Lindqvist", "OLindqvist"};
const Person kDora{"Dora Finch", "DoraF"};
const Person kBenedict{"Benedict Ashdown", "BAshdown"};
const Person kLucia{"Lucia Moretti", "LMoretti"};
const Person kHank{"Hank Delaney", "HankD"};
const Person kRuth{"Ruth Okafor", "ROkafor"};

// The argument order is that of Date's fields and of the stored bytes: On(3, 2, 1995) is 3
// February 1995 and is written as 3, 2, 25. The year byte covers 1970 to 2225.
Date On(int day, int month, int year) { return Date{day, month, year}; }

// Every line gets the ending, the last one included, and an empty entry gives a blank line. The
// three lines "a", "" and "b" with CR LF become 1 + 2 + 2 + 1 + 2 = 8 bytes. An empty list gives
// an empty text.
std::string Lines(std::initializer_list<const char*> lines, const char* lineEnd) {
  std::string text;
  // The std::string is needed because two character pointers cannot be joined with +. It also
  // means that a line ends at its first zero byte.
  for (const char* line : lines) text += std::string(line) + lineEnd;
  return text;
}
// The demo texts use both line endings on purpose of layout: some are built here and some with Lf.
// WriteBytes opens its files in binary mode, so the difference survives on disk on every platform.
std::string CrLf(std::initializer_list<const char*> lines) { return Lines(lines, "\r\n"); }
// One byte shorter per line than CrLf. Moving a text from one to the other therefore changes its
// size, and with it the stored text length in a type 6 file or a thread record.
std::string Lf(std::initializer_list<const char*> lines) { return Lines(lines, "\n"); }

// A message that `from` wrote to `to`. Sent by the owner: no receipt date (day byte zero);
// otherwise received on `received`.
Message Mail(int recordType, const Person& from, const Person& to, Date sent, Date received, const char* subject,
             const std::string& text) {
  // Fills every field whatever the type; MessageFileBytes decides which of them are written. For
  // types 5 and 6 the recipient set here does not reach the file, while types 1 and 2 store it in
  // their second block.
  Message message;
  message.recordType = recordType;
  message.sent = sent;
  message.received = received;
  message.subject = subject;
  message.authorName = from.name;
  message.authorAddress = from.address;
  message.recipientName = to.name;
  message.recipientAddress = to.address;
  message.text = text;
  return message;
}
// The author is fixed to kSam, and the receipt date is Date{}: day 0, month 0, year 1970. PutDate
// stores that as three zero bytes, so a reader can tell sent mail by its zero day.
Message Sent(int recordType, const Person& to, Date sent, const char* subject, const std::string& text) {
  return Mail(recordType, kSam, to, sent, Date{}, subject, text);
}
// The mirror image of Sent: kSam is the recipient and the caller gives both dates. The two dates
// have the same type and stand side by side, so the compiler accepts them swapped; the sent date
// goes first.
Message Received(int recordType, const Person& from, Date sent, Date received, const char* subject,
                 const std::string& text) {
  return Mail(recordType, from, kSam, sent, received, subject, text);
}

// A message of a type that carries no more than its subject and dates.
Message Bare(int recordType, Date sent, Date received, const char* subject) {
  // Names, addresses and text stay empty. For the types used with it (4, 9 and 255)
  // MessageFileBytes stops after the header, which holds the subject as its only string.
  // "Exhibition draft" has 16 letters, so its file is 9 bytes of signature and length, 17 fixed
  // bytes and 17 for the counted subject: 43 in all.
  Message message;
  // The header keeps the type in one byte, so 255 is the highest value that is stored unchanged.
  message.recordType = recordType;
  message.sent = sent;
  message.received = received;
  message.subject = subject;
  return message;
}

// The initialiser is positional and has to follow the field order of ThreadMessage. Five strings
// stand in a row at its end, so a swapped pair would still compile and put, say, an address where
// a name belongs. There is no record type, because that belongs to the header of the whole file.
// Posts by kSam pass Date{} as the received date, the same mark that Sent gives to a message.
ThreadMessage Post(const Person& from, const Person& to, Date sent, Date received, const std::string& text) {
  return ThreadMessage{sent, received, from.name, from.address, to.name, to.address, text};
}

// S2 of a thread file names the thread as a whole: the forum section it came from.
Message Thread(const char* section, const char* subject, Date sent, Date received) {
  // The address is left empty, and ThreadFileBytes still writes a zero count byte for it, so the
  // header of a thread file has three strings in every case. Recipient and text of this Message
  // are not written; people and texts come from the posts.
  Message thread;
  // ThreadFileBytes sets type 3 on its own copy as well, so the file does not depend on this line.
  // It keeps the Message true to what it describes.
  thread.recordType = 3;
  // In the demo threads the sent date equals that of the first post, and the received date equals
  // that of the posts that have one. Nothing derives or checks this, so change the header dates
  // and the posts together.
  thread.sent = sent;
  thread.received = received;
  thread.subject = subject;
  thread.authorName = section;
  return thread;
}

// The bytes are complete when a File is built, and nothing touches the disk until WriteFiles runs.
// The name is relative to the directory that WriteFiles is given. Files that are not messages,
// such as readme.txt and index.idx, skip the builders and supply their bytes directly.
struct File {
  std::string name;
  std::string bytes;
};

// Serialises at once and keeps no reference to the Message, so callers can pass a temporary.
File MessageFile(const char* name, const Message& message) { return {name, fixtures::MessageFileBytes(message)}; }
// Posts are stored in the order of the list, without sorting by date. A type 3 message has to be
// built here: MessageFile would write its header with the subject alone and no posts.
File ThreadFile(const char* name, const Message& thread, const std::vector<ThreadMessage>& posts) {
  return {name, fixtures::ThreadFileBytes(thread, posts)};
}

// One entry feeds two outputs. The reference and display name become a record of cabinet.dat, and
// the files go into the directory named from the same reference. A folder without files, such as
// EMPTY01, still gets its directory.
struct Folder {
  // Keep this within 11 bytes and different for each folder. The index cuts a longer one but
  // DirectoryName does not, so the two would no longer agree; two equal references would share one
  // directory.
  std::string reference;  // empty: an empty slot of the index, with no directory
  // The index has room for 19 bytes. "Photography Society" is exactly that long, so its field is
  // full and has no zero after the name.
  std::string displayName;
  // Names must differ within one folder, because a second file of the same name replaces the
  // first. MSG00001.MSG can recur since each folder has its own directory.
  std::vector<File> files;
};

// The order here is the order of the index records, as main copies the entries one by one. The
// empty slot stands sixth, so its record starts at 20 + 5 * 30 = 170 and used records follow it; a
// reader that stopped there would miss seven folders. Marks such as @b and @@b inside the texts
// are ordinary characters to the writer and reach the files as typed.
std::vector<Folder> Folders() {
  // The index.idx entry gives its length, 34 (8 + 13 + 13), because the literal contains zero
  // bytes; without the length the string would end at the first of them. Change the number
  // whenever the literal changes. A hex escape also takes in any hex digits that follow it:
  // "\x02MSG" works because M is not one, but a name starting with A to F or a digit would need
  // the literal split there.
  return {
      {"FOLDER01ABC",
       "Club Meetings",
       {
           MessageFile("MSG00001.MSG",
                       Received(1, kMargaret, On(3, 2, 1995), On(4, 2, 1995), "March meeting of the Walking Club",
                                CrLf({"Dear members,", "",
                                      "our next meeting is on Thursday 2 March at 7.30 in the church hall.",
                                      "Tea and biscuits as usual; Tomas has promised his famous apple cake.",
                                      "Please bring your subscription for 1995 (still only 8 pounds).", "",
                                      "Margaret Hollis, secretary"}))),
           MessageFile("MSG00002.MSG", Sent(1, kMargaret, On(5, 2, 1995), "Re: March meeting of the Walking Club",
                                            CrLf({"Hello Margaret,", "",
                                                  "count me in for Thursday. I can bring the projector for the slides",
                                                  "of the Lake District walk, if someone reminds me.", "", "Sam"}))),
           MessageFile("MSG00003.MSG",
                       Received(2, kTomas, On(20, 3, 1995), On(20, 3, 1995), "Minutes of the meeting, 2 March",
                                CrLf({"Present: 14 members. Apologies: Dora Finch, Hank Delaney.", "",
                                      "1. The treasurer reported a balance of 212 pounds.",
                                      "2. The spring walk will start from the steam railway station.",
                                      "3. The team for the charity quiz: Margaret, Priya, Sam and Tomas.",
                                      "4. Any other business: none.", "",
                                      "Next meeting: 6 April. Tomas Brennick, minutes secretary"}))),
           MessageFile("MSG00004.MSG", Received(1, kPriya, On(11, 9, 1995), On(12, 9, 1995), "Quiz night results",
                                                Lf({"We came second out of nine teams!",
                                                    "The question about the longest river cost us the cup.",
                                                    "Celebration tea at my place on Sunday, everyone welcome."}))),
           MessageFile(
               "MSG00005.MSG",
               Sent(2, kTomas, On(2, 4, 1996), "Chairs for the April meeting",
                    CrLf({"Tomas,", "", "the hall only has thirty chairs this time; the rest are",
                          "away for the flower show. Could you ask the scouts for a few more?", "", "Thanks, Sam"}))),
       }},
      {"NEWS",
       "Newsletters",
       {
           MessageFile("MSG00001.MSG", Received(5, kRuth, On(1, 6, 1995), On(2, 6, 1995), "Village News, June 1995",
                                                CrLf({"@bVILLAGE NEWS@b - June 1995", "",
                                                      "The summer fete is on Saturday 24 June on the green.",
                                                      "Stalls are still free: ask Ruth Okafor at the post office.",
                                                      "The bus to town now leaves at 8.10, not 8.05."}))),
           MessageFile("MSG00002.MSG",
                       Received(6, kRuth, On(1, 12, 1995), On(3, 12, 1995), "Village News, December 1995",
                                CrLf({"@bVILLAGE NEWS@b - December 1995", "",
                                      "Carol singing around the village on 20 December, meeting at the pub.",
                                      "The library will be closed from 23 December to 2 January.",
                                      "Happy Christmas from all of us at the newsletter!"}))),
           MessageFile("MSG00003.MSG",
                       Received(6, kHank, On(15, 1, 1996), On(15, 1, 1996), "Computer Club Bulletin No. 7",
                                Lf({"COMPUTER CLUB BULLETIN", "",
                                    "Tip of the month: in most editors, type @@b in front of a word to",
                                    "get a bold code printed literally; a single @b starts bold.",
                                    "Next swap meet: 3 February, bring your spare disks."}))),
           {"readme.txt", CrLf({"This folder keeps the newsletters I subscribe to.",
                                "Old issues are moved to Archive 1994 each January."})},
       }},
      {"FOLDER02TRV",
       "Travel Plans",
       {
           MessageFile("MSG00001.MSG",
                       Received(1, kLucia, On(14, 4, 1995), On(15, 4, 1995), "Rome in May",
                                CrLf({"Ciao Sam!", "",
                                      "I found a small hotel near the Pantheon, 60 pounds a night with breakfast.",
                                      "The train from the airport takes about half an hour.",
                                      "Do you want me to book two rooms from 12 to 19 May?", "", "Lucia"}))),
           MessageFile("MSG00002.MSG",
                       Sent(1, kLucia, On(16, 4, 1995), "Re: Rome in May",
                            CrLf({"Yes please, two rooms! I will bring the guide book and my",
                                  "umbrella (you said it never rains in May; I do not believe you).", "", "Sam"}))),
           MessageFile("MSG00003.MSG", Bare(4, On(17, 4, 1995), On(18, 4, 1995), "File: ROMEMAP.GIF (46 KB)")),
           MessageFile("MSG00004.MSG",
                       Received(2, kOlaf, On(9, 7, 1996), On(10, 7, 1996), "Ferry times to Stockholm",
                                Lf({"Hej Sam,", "", "the night ferry leaves Helsinki at 17.00 and arrives at 9.30.",
                                    "Book a cabin with a window, the archipelago in the morning is",
                                    "the best part of the trip.", "", "Olaf"}))),
       }},
      {"RECIPES",
       "Recipes",
       {
           MessageFile("MSG00001.MSG",
                       Received(1, kDora, On(8, 10, 1994), On(8, 10, 1994), "Apple cake, as promised",
                                CrLf({"Sam, here is the apple cake my mother always made:", "",
                                      "  3 apples, peeled and sliced", "  150 g butter, 150 g sugar, 3 eggs",
                                      "  200 g flour, 1 teaspoon baking powder, cinnamon", "",
                                      "Beat butter and sugar, add the eggs one by one, fold in the flour.",
                                      "Put the apples on top and bake for 45 minutes at 180 degrees.", "", "Dora"}))),
           MessageFile("MSG00002.MSG", Sent(1, kDora, On(10, 10, 1994), "Re: Apple cake, as promised",
                                            CrLf({"Thank you Dora! I tried it with pears as well, which works.",
                                                  "Pineapple did not, so do not try that."}))),
           ThreadFile("THREAD01.MSG",
                      Thread("Cooking Forum: Soups", "Winter soup recipes", On(2, 1, 1996), On(9, 1, 1996)),
                      {
                          Post(kPriya, kRuth, On(2, 1, 1996), On(9, 1, 1996),
                               CrLf({"My lentil soup: red lentils, one onion, carrots, cumin and a",
                                     "spoon of tomato paste. Simmer 25 minutes, then blend half of it."})),
                          Post(kRuth, kPriya, On(4, 1, 1996), On(9, 1, 1996),
                               CrLf({"Lovely, Priya. I add a squeeze of lemon at the end.",
                                     "Has anyone a good recipe for leek and potato?"})),
                          Post(kBenedict, kRuth, On(6, 1, 1996), On(9, 1, 1996),
                               Lf({"Leek and potato: sweat the leeks in butter, add potatoes and stock,",
                                   "cook until soft. A spoon of cream if you are feeling generous."})),
                          Post(kSam, kBenedict, On(9, 1, 1996), Date{},
                               CrLf({"Thanks Benedict, that was dinner tonight. Very good with fresh bread."})),
                      }),
       }},
      {"SOFTWARETIP",
       "Software Tips",
       {
           ThreadFile("THREAD01.MSG",
                      Thread("PC Help Forum: Windows", "Printer prints strange characters", On(21, 11, 1995),
                             On(25, 11, 1995)),
                      {
                          Post(kHank, kLucia, On(21, 11, 1995), On(25, 11, 1995),
                               CrLf({"Lucia, strange characters usually mean the wrong printer driver.",
                                     "Open the Control Panel, choose Printers and check which one is set",
                                     "as the default printer."})),
                          Post(kLucia, kHank, On(22, 11, 1995), On(25, 11, 1995),
                               CrLf({"It was set to a dot matrix driver! Now it prints fine.", "Thank you, Hank."})),
                          Post(kOlaf, kHank, On(24, 11, 1995), On(25, 11, 1995),
                               Lf({"Another tip: print a test page after changing the driver,",
                                   "it shows the driver version at the bottom."})),
                      }),
           ThreadFile("THREAD02.MSG",
                      Thread("PC Help Forum: DOS", "Backing up to floppy disks", On(3, 3, 1996), On(6, 3, 1996)),
                      {
                          Post(kBenedict, kHank, On(3, 3, 1996), On(6, 3, 1996),
                               CrLf({"What is the easiest way to back up my letters to floppy disks?",
                                     "I have about 4 MB of files."})),
                          Post(kHank, kBenedict, On(4, 3, 1996), On(6, 3, 1996),
                               CrLf({"Use the backup program that came with DOS, it splits the files over",
                                     "several disks. Label the disks, and keep them away from the TV!"})),
                      }),
           MessageFile("MSG00001.MSG",
                       Received(6, kHank, On(12, 2, 1996), On(13, 2, 1996), "Keyboard shortcuts worth knowing",
                                CrLf({"Alt+Tab switches between programs.", "Ctrl+Esc opens the Task List.",
                                      "F1 gives help in almost every program.",
                                      "In the editor, type @@b to get a literal @b in your text."}))),
       }},
      {"", "Old Projects", {}},
      {"FAMILY",
       "Family Letters",
       {
           MessageFile(
               "MSG00001.MSG",
               Received(1, kBenedict, On(25, 12, 1994), On(27, 12, 1994), "Christmas photos",
                        CrLf({"Dear Sam,", "", "the photos from Christmas came out well, I will post copies.",
                              "Grandma loved the scarf. The dog ate half of the pudding.", "", "Love, Benedict"}))),
           MessageFile("MSG00002.MSG", Sent(1, kBenedict, On(28, 12, 1994), "Re: Christmas photos",
                                            CrLf({"Ha, that dog! Please send me the one of Grandma by the tree.",
                                                  "Happy New Year to all of you."}))),
           MessageFile("MSG00003.MSG", Sent(2, kRuth, On(14, 8, 1996), "Birthday party on the 31st",
                                            Lf({"Ruth, we are having a small party for Mum's 70th on 31 August.",
                                                "Tea in the garden from 3 o'clock. Could you bring your guitar?"}))),
       }},
      {"PHOTOSOCIET",
       "Photography Society",
       {
           MessageFile("MSG00001.MSG", Received(1, kOlaf, On(19, 5, 1996), On(20, 5, 1996), "Competition theme: Water",
                                                CrLf({"The theme of the summer competition is WATER.",
                                                      "Prints no larger than 10 by 8 inches, at most three per member.",
                                                      "Closing date 30 June. Judging by Lucia Moretti."}))),
           MessageFile("MSG00002.MSG", Bare(9, On(21, 5, 1996), On(22, 5, 1996), "Gallery catalogue (new format)")),
           MessageFile("MSG00003.MSG", Bare(255, On(23, 5, 1996), Date{}, "Exhibition draft")),
       }},
      {"GARDEN",
       "Garden Forum",
       {
           ThreadFile("THREAD01.MSG",
                      Thread("Garden Forum: Roses", "Roses with black spots", On(2, 7, 1995), On(8, 7, 1995)),
                      {
                          Post(kMargaret, kDora, On(2, 7, 1995), On(8, 7, 1995),
                               CrLf({"My climbing rose has black spots on the leaves again.",
                                     "Is there anything that helps apart from spraying?"})),
                          Post(kDora, kMargaret, On(3, 7, 1995), On(8, 7, 1995),
                               CrLf({"Pick off the spotted leaves and burn them, do not compost them.",
                                     "Water the roots, not the leaves, and early in the morning."})),
                          Post(kPriya, kMargaret, On(5, 7, 1995), On(8, 7, 1995),
                               Lf({"Garlic planted under the roses worked for me.",
                                   "Also give them more air: prune the middle."})),
                          Post(kSam, kDora, On(8, 7, 1995), Date{},
                               CrLf({"Dora, does this work for apple trees too? Mine have spots as well."})),
                      }),
           MessageFile("MSG00001.MSG",
                       Received(5, kDora, On(30, 9, 1995), On(1, 10, 1995), "Seed swap list",
                                CrLf({"Seeds I can offer: runner beans, sweet peas, marigolds, tomatoes.",
                                      "Wanted: parsnips and any unusual pumpkin."}))),
       }},
      {"BOOKCLUB",
       "Book Club",
       {
           MessageFile("MSG00001.MSG", Received(1, kPriya, On(6, 3, 1995), On(6, 3, 1995), "Next book",
                                                CrLf({"For April we read a detective story set on a steam train.",
                                                      "The library has four copies; the bookshop can order more.",
                                                      "We meet at Priya's on 18 April at 8."}))),
           MessageFile("MSG00002.MSG", Sent(1, kPriya, On(7, 3, 1995), "Re: Next book",
                                            CrLf({"Priya, I already own it, so leave the library copies for others.",
                                                  "I will bring some cake for the meeting."}))),
           {"index.idx", std::string("IDX\x01\x00\x00\x00\x02MSG00001.MSG\x00MSG00002.MSG\x00", 34)},
       }},
      {"FOLDER03ARC",
       "Archive 1994",
       {
           MessageFile("MSG00001.MSG",
                       Received(1, kTomas, On(12, 1, 1994), On(14, 1, 1994), "New year walk",
                                CrLf({"Twelve of us walked to the lighthouse on New Year's Day.",
                                      "Hot soup at the end, and nobody fell in the river this year."}))),
           MessageFile("MSG00002.MSG", Received(5, kRuth, On(1, 3, 1994), On(2, 3, 1994), "Village News, March 1994",
                                                Lf({"@bVILLAGE NEWS@b - March 1994", "",
                                                    "The pond on the green has been cleaned. Please do not feed the",
                                                    "ducks with bread, it is bad for them."}))),
           MessageFile("MSG00003.MSG", Bare(4, On(20, 11, 1994), On(21, 11, 1994), "File: WALKS94.TXT (12 KB)")),
       }},
      {"VOLUNTR",
       "Volunteering",
       {
           MessageFile("MSG00001.MSG",
                       Received(5, kRuth, On(4, 11, 1996), On(5, 11, 1996), "Helpers wanted for the jumble sale",
                                CrLf({"We need six helpers on Saturday 16 November from 9 to 1.",
                                      "Jobs: pricing, tea stall, carrying tables. Reply to Ruth."}))),
           MessageFile("MSG00002.MSG", Sent(1, kRuth, On(5, 11, 1996), "Re: Helpers wanted for the jumble sale",
                                            CrLf({"Ruth, put me down for the tea stall, and I can lend two tables."}))),
       }},
      {"EMPTY01", "New Folder", {}},
  };
}

// Each basket is a directory of message files like a folder, but it has no record in cabinet.dat.
// Both messages are addressed to kSam and carry a receipt date, and the numbering starts again at
// MSG00001.MSG because the directory is separate.
std::vector<File> BasketIn() {
  return {
      MessageFile("MSG00001.MSG", Received(1, kLucia, On(2, 12, 1996), On(3, 12, 1996), "Photos from Rome",
                                           CrLf({"Sam, I finally had the films developed. The one of you with the",
                                                 "pigeons at the Pantheon is my favourite. Copies are in the post."}))),
      MessageFile("MSG00002.MSG", Received(1, kMargaret, On(4, 12, 1996), On(4, 12, 1996), "Christmas walk and lunch",
                                           Lf({"The Christmas walk is on 21 December, lunch at the Red Lion after.",
                                               "Let me know by Friday if you are coming."}))),
  };
}

// Written by kSam, so both messages have the zero receipt date. The first one answers the second
// message of BasketIn: its subject is the same after "Re: ", and its date, 5 December, is later
// than the 4 December of the original. Edit the two together.
std::vector<File> BasketOut() {
  return {
      MessageFile("MSG00001.MSG", Sent(1, kMargaret, On(5, 12, 1996), "Re: Christmas walk and lunch",
                                       CrLf({"Margaret, yes please, one place for lunch. Vegetarian if possible."}))),
      MessageFile("MSG00002.MSG", Sent(2, kOlaf, On(5, 12, 1996), "Ferry photos",
                                       CrLf({"Olaf, the archipelago pictures are wonderful. Could I show them",
                                             "at the Photography Society in January?"}))),
  };
}

// The directory of a folder on disk: 8 + 3 with the dot; a reference of 8 or fewer characters
// is the name alone (on DOS "NEWS." and "NEWS" are the same directory).
std::string DirectoryName(const std::string& reference) {
  // "SOFTWARETIP" becomes "SOFTWARE.TIP" and "NEWS" stays as it is. The comparison includes 8, so
  // "BOOKCLUB" gets no trailing dot, which some file systems would keep as part of the name.
  return reference.size() <= 8 ? reference : reference.substr(0, 8) + "." + reference.substr(8);
}

// Goes on after a failure, so one file that cannot be written does not hold back the rest. The
// result is true only if the directory and every file succeeded. Files of the same name are
// replaced, and others already in the directory are left as they are.
bool WriteFiles(const std::filesystem::path& directory, const std::vector<File>& files) {
  std::error_code error;
  // WriteBytes creates parent directories too, but with an empty list it is not called, and the
  // directory of a folder without files would be missing. A directory that already exists is not
  // an error, so the program can run again over its own output.
  std::filesystem::create_directories(directory, error);
  bool ok = !error;
  // The call stands to the left of && so that it runs even when ok is already false; with the
  // operands swapped, the first failure would skip all later files.
  for (const File& file : files) ok = fixtures::WriteBytes((directory / file.name).string(), file.bytes) && ok;
  return ok;
}

}  // namespace

// Exit status 0 means that everything was written or help was asked for, 2 a wrong command line,
// and 1 that at least one directory or file failed.
int main(int argc, char** argv) {
  const char kUsage[] = "usage: make_demo_cabinet DIRECTORY\n";
  // An option is never taken for the directory to write into.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    // Help that was asked for is normal output, hence stdout and status 0. The same text goes to
    // stderr with status 2 when the arguments are wrong.
    std::fputs(kUsage, stdout);
    return 0;
  }
  // The count is tested first so that argv[1] is read only when there is exactly one argument. A
  // directory whose name starts with a dash can still be given as ./-name.
  if (argc != 2 || argv[1][0] == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The directory need not exist: it is created along with the first folder below it.
  const std::filesystem::path root = argv[1];
  // The folder contents are built in memory before the first write.
  const std::vector<Folder> folders = Folders();
  std::vector<fixtures::FolderRecord> records;
  bool ok = true;
  for (const Folder& folder : folders) {
    // Stands outside the test for an empty reference, so the empty slot keeps its place in the
    // index. Adding records only for folders with a directory would give 12 instead of 13 and move
    // the later ones up.
    records.push_back({folder.reference, folder.displayName});
    // An empty reference would give an empty directory name, and the path would then mean the CAB
    // directory itself. As in WriteFiles, the call comes before ok so that every folder is tried.
    if (!folder.reference.empty()) ok = WriteFiles(root / "CAB" / DirectoryName(folder.reference), folder.files) && ok;
  }
  // Thirteen records make the index 20 + 13 * 30 = 410 bytes. It needs the complete list and
  // therefore follows the loop.
  ok = fixtures::WriteBytes((root / "CAB" / "cabinet.dat").string(), fixtures::CabinetIndexBytes(records)) && ok;
  ok = WriteFiles(root / "basket.in", BasketIn()) && ok;
  ok = WriteFiles(root / "basket.out", BasketOut()) && ok;
  // Failures are reported once, after everything has been tried. What was written stays on disk,
  // so status 1 can leave a partial cabinet behind; the message names the target directory, not
  // the file that failed.
  if (!ok) {
    std::fprintf(stderr, "make_demo_cabinet: could not write the demo cabinet under %s\n", argv[1]);
    return 1;
  }
  return 0;
}
