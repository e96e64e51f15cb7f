// Every message box of both plug-ins, as the player guide's "Messages" section explains it:
// quoted word for word with its title, then what happened and what to do.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "camera_plugin/startup/message_boxes.h"
#include "route_guide/message_boxes.h"

namespace {

const PlayerMessage AllMessageBoxes[] = {RefusalMessage, FolderUnknownMessage,
                                         UnknownBuildMessage};

// The text with every run of blanks and line ends made one space: the guide wraps its lines.
std::string Flowing(const std::string& text) {
    std::string flowing;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\r';
        if (!blank) flowing += c;
        else if (!flowing.empty() && flowing.back() != ' ') flowing += ' ';
    }
    return flowing;
}

// How the guide quotes a message: its first paragraph, a line break within it as " / ".
std::string Quoted(const PlayerMessage& message) {
    const std::string text = message.text;
    std::string quoted;
    for (char c : text.substr(0, text.find("\n\n"))) quoted += c == '\n' ? " / " : std::string(1, c);
    return "\"" + quoted + "\" (" + message.caption + ")";
}

TEST(MessageBoxes, TheGuideSaysForEachWhatHappenedAndWhatToDo) {
    std::ifstream file(PLAYER_GUIDE, std::ios::binary);
    const std::string guide{std::istreambuf_iterator<char>(file), {}};
    const size_t start = guide.find("\n6. Messages\n"), end = guide.find("\n7. ", start);
    ASSERT_NE(start, std::string::npos);
    const std::string section = Flowing(guide.substr(start, end - start));
    size_t explained = 0;
    for (size_t at = section.find("What happened: "); at != std::string::npos;
         at = section.find("What happened: ", at + 1))
        ++explained;
    // One entry for each message box, and none for a message no plug-in shows any more.
    EXPECT_EQ(explained, std::size(AllMessageBoxes));
    for (const PlayerMessage& message : AllMessageBoxes) {
        SCOPED_TRACE(message.text);
        const size_t quoted = section.find(Quoted(message) + " What happened: ");
        ASSERT_NE(quoted, std::string::npos) << Quoted(message) << "\nin:\n" << section;
        const size_t next = section.find(" \"", quoted + Quoted(message).size());
        const size_t toDo = section.find(" What to do: ", quoted);
        EXPECT_TRUE(toDo != std::string::npos && toDo < next) << "no \"What to do:\"";
    }
}

}  // namespace
