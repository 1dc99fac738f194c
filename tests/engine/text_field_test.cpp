// Keyboard entry: a tap attaches a text field, typed text, Backspace and Enter are queued on the
// director and reach the attached field at the next frame, with its events and maximum length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/layout_loader.h"
#include "engine/text.h"
#include "engine/text_input.h"
#include "platform_fixture.h"

namespace enginetest {
namespace {

using engine::Vec2;
using engine::ui::TextField;
using Type = TextField::EventType;

// Turns an event type into the word that heard_ stores. The switch has no default, so a compiler
// that warns about unhandled enumerators can point out a new event type; the return after it
// answers for values outside the enumeration.
const char* name(Type type) {
    switch (type) {
        case Type::Attach:
            return "attach";
        case Type::Detach:
            return "detach";
        case Type::Insert:
            return "insert";
        case Type::Delete:
            return "delete";
    }
    return "?";
}

class TextFieldTest : public PlatformTest {
protected:
    // A 200 x 40 field centred on the point, recording its events with its text.
    TextField* addField(const std::string& fieldName, const Vec2& at) {
        TextField* field = TextField::create("type here", "Arial", 24);
        EXPECT_NE(field, nullptr);
        field->setName(fieldName);
        field->setContentSize(engine::Size(200, 40));
        field->setPosition(at);
        // The text is read when the event arrives, so an entry shows the field after the change:
        // "3" typed behind "12" is recorded as "insert 123". The lambda captures the fixture and
        // needs it alive for as long as the field can send events.
        field->setEventCallback([this](TextField* sender, Type type) {
            heard_.push_back(sender->getName() + " " + name(type) + " " + sender->getString());
        });
        scene_->addChild(field);
        return field;
    }
    // Queues the text and steps one frame, because queued input is delivered when a frame starts;
    // without the step the field would still hold its old text.
    void type(const std::string& text) {
        director_->queueText(text);
        frames(1);
    }
    // Press and release go into the same frame, so a test sees one complete key stroke per call.
    void key(engine::KeyCode code) {
        director_->queueKey(code, true);
        director_->queueKey(code, false);
        frames(1);
    }

    // One list for all the fields of a test, so the order of events between two fields can be
    // compared as well.
    std::vector<std::string> heard_;
};

TEST_F(TextFieldTest, ATapAttachesAndTypingBackspaceAndEnterReachTheFieldInOrder) {
    TextField* field = addField("Level", Vec2(400, 700));
    type("12");  // nothing is attached yet: the text goes nowhere
    EXPECT_EQ(field->getString(), "");

    tap(Vec2(400, 700));
    EXPECT_TRUE(field->isAttached());
    EXPECT_EQ(director_->getTextInput(), field);
    type("12");
    type("3");
    key(engine::KeyCode::Backspace);
    key(engine::KeyCode::Enter);
    // Enter ends the entry and leaves the text alone: it shows up as a detach with "12", not as
    // another insert.
    EXPECT_FALSE(field->isAttached());
    EXPECT_EQ(director_->getTextInput(), nullptr);
    type("9");  // detached: no longer typed into
    EXPECT_EQ(field->getString(), "12");
    // The "12" typed before the tap and the "9" typed after Enter have no entry here, so text
    // without an attached field raises no event.
    EXPECT_EQ(heard_, (std::vector<std::string>{"Level attach ", "Level insert 12", "Level insert 123",
                                                "Level delete 12", "Level detach 12"}));
}

TEST_F(TextFieldTest, InputWaitsForTheNextFrameStartAndTheKeyboardListenersStillHearTheKeys) {
    TextField* field = addField("Name", Vec2(400, 700));
    std::vector<engine::KeyCode> keys;
    engine::KeyboardListener* listener = engine::KeyboardListener::create();
    listener->onKeyPressed = [&keys](engine::KeyCode code, engine::Event*) { keys.push_back(code); };
    director_->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene_);

    director_->queueTap(Vec2(400, 700));
    director_->queueText("ab");
    // Tap, text and key share one frame and must be handled in the order they were queued: the tap
    // attaches, "ab" goes in, Backspace leaves "a". In another order the text would find no field.
    // The release is not queued, as the listener records presses.
    director_->queueKey(engine::KeyCode::Backspace, true);
    EXPECT_EQ(field->getString(), "");  // queued, not yet dispatched
    frames(1);
    EXPECT_EQ(field->getString(), "a");
    // The typed "ab" reaches the listener as no key at all; Backspace reaches both the listener
    // and the field.
    EXPECT_EQ(keys, std::vector<engine::KeyCode>{engine::KeyCode::Backspace});
}

TEST_F(TextFieldTest, ATapOnAnotherFieldMovesTheEntryAndATouchElsewhereEndsIt) {
    TextField* first = addField("First", Vec2(400, 700));
    TextField* second = addField("Second", Vec2(400, 500));
    tap(Vec2(400, 700));
    type("a");
    // Moving the entry detaches the first field before the second one attaches, which the expected
    // list at the end of the test pins down.
    tap(Vec2(400, 500));
    EXPECT_FALSE(first->isAttached());
    EXPECT_TRUE(second->isAttached());
    type("b");
    EXPECT_EQ(first->getString(), "a");
    EXPECT_EQ(second->getString(), "b");

    tap(Vec2(100, 100));  // no widget there
    EXPECT_FALSE(second->isAttached());
    type("c");
    EXPECT_EQ(second->getString(), "b");
    EXPECT_EQ(heard_, (std::vector<std::string>{"First attach ", "First insert a", "First detach a", "Second attach ",
                                                "Second insert b", "Second detach b"}));
}

TEST_F(TextFieldTest, TheMaximumLengthCountsCharactersAndCutsWhatDoesNotFit) {
    TextField* field = addField("Short", Vec2(400, 700));
    field->setMaxLengthEnabled(true);
    field->setMaxLength(4);
    tap(Vec2(400, 700));
    type("\xC3\xA9t\xC3\xA9");  // "été": three characters, five bytes
    // Three of the four places are taken, so "x" goes in and "yz" is cut off. The insert event
    // reports the text as kept, not as typed.
    type("xyz");
    EXPECT_EQ(field->getString(), "\xC3\xA9t\xC3\xA9x");
    // The text is six bytes long here, so a count of bytes would give 6 and would have refused the
    // "x" too.
    EXPECT_EQ(field->getStringLength(), 4u);
    type("w");  // full: nothing goes in, and nothing is said
    key(engine::KeyCode::Backspace);
    key(engine::KeyCode::Backspace);  // the two-byte character goes whole
    EXPECT_EQ(field->getString(), "\xC3\xA9t");
    EXPECT_EQ(heard_, (std::vector<std::string>{"Short attach ", "Short insert \xC3\xA9t\xC3\xA9",
                                                "Short insert \xC3\xA9t\xC3\xA9x", "Short delete \xC3\xA9t\xC3\xA9",
                                                "Short delete \xC3\xA9t"}));
}

TEST_F(TextFieldTest, HostileTextIsRefusedOrCleanedAndALineBreakEndsTheEntry) {
    TextField* field = addField("Line", Vec2(400, 700));
    tap(Vec2(400, 700));
    // Each of these texts breaks UTF-8 in its own way and is refused as a whole: even the good "a"
    // at the start of the second one does not get in.
    for (const char* broken : {"\xFF", "a\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
        type(broken);
        EXPECT_EQ(field->getString(), "") << broken;
    }
    EXPECT_TRUE(logged("not UTF-8"));
    // The explicit length and the separate one-character string keep the control characters and
    // the NUL inside the text; a plain literal would end at the NUL. They are dropped one by one
    // while the letters around them stay, unlike broken UTF-8, which loses the whole text.
    type(std::string("a\tb\x7F", 4) + std::string(1, '\0') + "c");
    EXPECT_EQ(field->getString(), "abc");
    type("de\nfg");  // the line break ends the entry: what follows it is not typed
    EXPECT_EQ(field->getString(), "abcde");
    EXPECT_FALSE(field->isAttached());
}

TEST_F(TextFieldTest, AFieldThatLeavesIsHiddenOrDisabledTakesNoEntry) {
    TextField* field = addField("Gone", Vec2(400, 700));
    tap(Vec2(400, 700));
    // The scene's reference goes away with the removal, so the test holds its own until the field
    // has a parent again.
    field->retain();
    field->removeFromParent();
    // Leaving the scene ends the entry at once; no frame is stepped before this check.
    EXPECT_FALSE(field->isAttached());
    EXPECT_EQ(director_->getTextInput(), nullptr);
    EXPECT_FALSE(field->attachWithIME());  // not running
    type("x");
    EXPECT_EQ(field->getString(), "");
    scene_->addChild(field);
    field->release();

    field->setVisible(false);
    tap(Vec2(400, 700));
    EXPECT_FALSE(field->isAttached());
    field->setVisible(true);
    tap(Vec2(400, 700));
    // An assertion, because disabling a field that was never attached would prove nothing.
    ASSERT_TRUE(field->isAttached());
    field->setEnabled(false);
    EXPECT_FALSE(field->isAttached());
    type("y");
    EXPECT_EQ(field->getString(), "");
}

TEST_F(TextFieldTest, AnInsertCallbackMayRemoveItsField) {
    TextField* field = addField("Once", Vec2(400, 700));
    // Replaces the recording callback of addField, so this test leaves heard_ empty.
    field->setEventCallback([](TextField* sender, Type type) {
        if (type == Type::Insert) sender->removeFromParent();
    });
    tap(Vec2(400, 700));
    director_->queueText("a");
    director_->queueText("b");
    frames(1);  // the field is gone after the first; the second finds nothing attached
    // Nothing retains the field, so it may be destroyed by now; the director is asked instead of
    // the old pointer.
    EXPECT_EQ(director_->getTextInput(), nullptr);
}

TEST_F(TextFieldTest, TheTypingAidTapsReplacesTypesAndEnters) {
    engine::Node* panel = engine::Node::create();
    scene_->addChild(panel);
    TextField* field = addField("Shots", Vec2(400, 700));
    // Moves the field below a panel, so that the search by name has to go deeper than the scene's
    // direct children. The extra reference carries it from one parent to the other.
    field->retain();
    field->removeFromParent();
    panel->addChild(field);
    field->release();
    field->setString("30");

    // With true, "45" replaces "30" and the entry ends. With false, further down, "6" is added
    // behind "45" and makes "456".
    ASSERT_TRUE(engine::ui::queueTypingIntoField(scene_, "Shots", "45", true));
    EXPECT_EQ(field->getString(), "30");
    frames(1);
    EXPECT_EQ(field->getString(), "45");
    EXPECT_FALSE(field->isAttached());
    ASSERT_TRUE(engine::ui::queueTypingIntoField(scene_, "Shots", "6", false));
    frames(1);
    EXPECT_EQ(field->getString(), "456");
    EXPECT_FALSE(engine::ui::queueTypingIntoField(scene_, "Nothing", "1", false));

    // A field covered by a button: the button takes the tap, so nothing is typed.
    engine::ui::Widget* cover = engine::ui::Widget::create();
    cover->setContentSize(engine::Size(300, 100));
    cover->setPosition(Vec2(400, 700));
    cover->setTouchEnabled(true);
    scene_->addChild(cover);
    // The answer is still true: it tells that the input was queued, not that the field will
    // receive it.
    ASSERT_TRUE(engine::ui::queueTypingIntoField(scene_, "Shots", "7", true));
    frames(1);
    EXPECT_EQ(field->getString(), "456");
}

TEST_F(TextFieldTest, LayoutsSetTheMaximumLength) {
    engine::Node* root = engine::LayoutLoader::load("ui/text_fields.csb");
    ASSERT_NE(root, nullptr) << engine::LayoutLoader::lastError();
    auto* limited = dynamic_cast<TextField*>(root->getChildByName("Limited"));
    auto* free = dynamic_cast<TextField*>(root->getChildByName("Free"));
    ASSERT_NE(limited, nullptr);
    ASSERT_NE(free, nullptr);
    EXPECT_TRUE(limited->isMaxLengthEnabled());
    EXPECT_EQ(limited->getMaxLength(), 3u);
    EXPECT_FALSE(free->isMaxLengthEnabled());
    // A bad length refuses the whole layout instead of loading the field without a limit, and the
    // error names the property.
    EXPECT_EQ(engine::LayoutLoader::load("ui/text_field_bad_length.csb"), nullptr);
    EXPECT_NE(engine::LayoutLoader::lastError().find("maxLength"), std::string::npos)
        << engine::LayoutLoader::lastError();
}

}  // namespace
}  // namespace enginetest
