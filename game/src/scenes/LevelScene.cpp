// One level scene: the level's playfield under the level flow and the full-screen interface.
#include <stdexcept>
#include <string>

#include "game/KorrinGame.hpp"
#include "game/levels/LevelLoader.hpp"
#include "game/scenes/AxisAim.hpp"
#include "game/ui/CardUI.hpp"
#include "game/ui/ResultCardBuilder.hpp"
#include "game/ui/StartPanel.hpp"
#include "game/ui/UIController.hpp"
#include "game/ui/UIManager.hpp"
#include "input/CheckFirstInput.hpp"
#include "input/CheckResetScene.hpp"
#include "korrin/core/scene.hpp"
#include "korrin/core/scene_object.hpp"
#include "korrin/render/post_processing.hpp"
#include "korrin/ui/button.hpp"
#include "korrin/ui/canvas.hpp"
#include "korrin/ui/graphic.hpp"
#include "korrin/ui/label.hpp"
#include "korrin/ui/rect_transform.hpp"

using korrin::Color;
using korrin::RectTransform;
using korrin::SceneObject;
using korrin::Vec2;

namespace {

const Color kInk{0.93f, 0.95f, 1.0f, 1};
const Color kShade{0.04f, 0.05f, 0.10f, 0.85f};
const Color kAccent{0.35f, 0.82f, 1.0f, 1};
// Dark ink for the captions on kAccent buttons and for the win panel's title; the other labels use
// the pale kInk.
const Color kButtonInk{0.05f, 0.1f, 0.2f, 1};
const Color kPlate{0.06f, 0.08f, 0.16f, 0.55f};

// Above the playfield's own interface (health bars, floating figures).
constexpr int kPanelsSortingOrder = 10;

// Puts both anchors on one point of the parent, so `size` is the object's own size and `centre` an
// offset from that point. With anchor {0.5, 1} and centre {0, -80} the object sits 80 units below
// the middle of the top edge; the default anchor measures from the parent's middle.
RectTransform* Place(SceneObject* o, Vec2 centre, Vec2 size, Vec2 anchor = {0.5f, 0.5f}) {
  RectTransform* rt = RectTransform::Of(*o);
  rt->SetAnchors(anchor, anchor);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(centre);
  return rt;
}

// Covers its parent.
RectTransform* Fill(SceneObject* o) {
  RectTransform* rt = RectTransform::Of(*o);
  // Anchors on opposite corners make the size relative to the parent, so a zero delta keeps the
  // object exactly as large as its parent at any screen size.
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetSizeDelta({0, 0});
  rt->SetAnchoredPosition({0, 0});
  return rt;
}

// Builds a bold, centred, single-line label. Wrapping is off, so a text longer than `size` is not
// broken into lines: leave room for level numbers with more digits.
korrin::Label* Text(korrin::Transform& parent, const char* name, const std::string& text, Vec2 centre, Vec2 size,
                    float fontSize, Color colour, Vec2 anchor = {0.5f, 0.5f}) {
  SceneObject* o = korrin::CreateUiObject(name, &parent);
  Place(o, centre, size, anchor);
  korrin::Label* l = o->AddComponent<korrin::Label>();
  l->SetText(text);
  l->fontSize = fontSize;
  l->bold = true;
  l->wordWrap = false;
  l->SetColor(colour);
  l->SetAlignment(korrin::HorizontalAlign::Center, korrin::VerticalAlign::Middle);
  // Labels take no pointer. A button's caption covers the whole button, so it would otherwise lie
  // between the pointer and the button's image.
  l->raycastTarget = false;
  return l;
}

// A translucent dark pill behind a text that lies over the playfield, so it reads on a bright
// palette as on a dark one. Made before its text, so it is drawn under it.
void Plate(korrin::Transform& parent, Vec2 centre, Vec2 size, Vec2 anchor = {0.5f, 0.5f}) {
  SceneObject* o = korrin::CreateUiObject("Plate", &parent);
  Place(o, centre, size, anchor);
  korrin::Image* img = o->AddComponent<korrin::Image>();
  img->SetColor(kPlate);
  // Half the height gives fully round ends: a plate 96 high gets a radius of 48.
  img->cornerRadius = size.y * 0.5f;
  img->raycastTarget = false;
}

// Every button has the same size, and `centre` counts from the middle of the parent. The image
// keeps its default raycastTarget, unlike a plate's, because the button is there to be pressed.
// The caption is a child of the button, so it moves and hides with it.
korrin::Button* MakeButton(korrin::Transform& parent, const char* name, const char* text, Vec2 centre) {
  constexpr Vec2 kSize{420, 150};
  SceneObject* o = korrin::CreateUiObject(name, &parent);
  Place(o, centre, kSize);
  korrin::Image* img = o->AddComponent<korrin::Image>();
  img->SetColor(kAccent);
  img->cornerRadius = kSize.y * 0.5f;
  korrin::Button* b = o->AddComponent<korrin::Button>();
  Text(o->transform(), "Text", text, {0, 0}, kSize, 64, kButtonInk);
  return b;
}

// An object without graphics that covers the canvas. Whatever belongs to one state of the level
// hangs below it, so switching this one object shows or hides the whole group.
SceneObject* Panel(korrin::Transform& canvas, const char* name) {
  SceneObject* o = korrin::CreateUiObject(name, &canvas);
  Fill(o);
  return o;
}

SceneObject* Backdrop(korrin::Transform& canvas, const char* name, Color colour) {
  SceneObject* o = Panel(canvas, name);
  o->AddComponent<korrin::Image>()->SetColor(colour);
  return o;
}

// Carries the objects from BuildPanels to LevelFlow: the two backdrops and four panels go to the
// UIManager, the two buttons get their click listeners. It owns nothing and is needed only while
// the scene is being built.
struct Panels {
  SceneObject* black = nullptr;
  SceneObject* white = nullptr;
  SceneObject* start = nullptr;
  SceneObject* inGame = nullptr;
  SceneObject* win = nullptr;
  SceneObject* fail = nullptr;
  korrin::Button* next = nullptr;
  korrin::Button* retry = nullptr;
};

// The start panel: the level's title and "drag to aim" over a hand stroking sideways.
SceneObject* StartPanelObject(korrin::Transform& canvas, int number) {
  SceneObject* panel = Panel(canvas, game_scene::kStartPanelName);
  korrin::Transform& root = panel->transform();
  // Where the in-game panel shows the level too, so the first touch changes nothing there.
  Plate(root, {0, -80}, {360, 96}, {0.5f, 1});
  Text(root, "Title", "LEVEL " + std::to_string(number), {0, -80}, {700, 100}, 64, kInk, {0.5f, 1});
  Plate(root, {0, -250}, {620, 130});
  // The shadow is the same text moved 5 right and 5 down, made first so that the hint is drawn
  // over it. Move or resize the two together.
  korrin::Label* shadow = Text(root, "Hint Shadow", game_scene::kStartText, {5, -255}, {900, 110}, 80, kShade);
  korrin::Label* hint = Text(root, "Hint", game_scene::kStartText, {0, -250}, {900, 110}, 80, kInk);

  // An empty marker for the end of the stroke. It shares the hand's height of -470, so the way
  // from x -230 to x 230 is level and 460 units long.
  SceneObject* handEnd = korrin::CreateUiObject("Hand End", &root);
  Place(handEnd, {230, -470}, {10, 10});
  SceneObject* hand = korrin::CreateUiObject("Hand", &root);
  Place(hand, {-230, -470}, {10, 10});
  // Finger and touch spot are children of the hand, so moving the hand alone carries the whole
  // drawing.
  SceneObject* finger = korrin::CreateUiObject("Finger", &hand->transform());
  RectTransform* frt = Place(finger, {18, 0}, {76, 160});
  // With the pivot in the middle of the top edge, the finger hangs down from its tip, and the
  // rotation below turns it about the tip instead of swinging the tip away from the touch spot.
  frt->SetPivot({0.5f, 1});
  frt->SetLocalRotation(korrin::Quat::Euler(0, 0, 20));
  korrin::Image* fingerImage = finger->AddComponent<korrin::Image>();
  fingerImage->cornerRadius = 38;
  fingerImage->SetColor({1.0f, 0.87f, 0.76f, 1});
  fingerImage->raycastTarget = false;
  // Made after the finger, so the translucent spot is drawn over the fingertip. A radius of 32 on
  // a 64 square makes it a circle around the hand's origin.
  SceneObject* tip = korrin::CreateUiObject("Touch", &hand->transform());
  Place(tip, {0, 0}, {64, 64});
  korrin::Image* tipImage = tip->AddComponent<korrin::Image>();
  tipImage->cornerRadius = 32;
  tipImage->SetColor({kAccent.r, kAccent.g, kAccent.b, 0.6f});
  tipImage->raycastTarget = false;

  // The component gets the same constant that both labels were built with, so shadow, hint and
  // component agree on the text.
  panel->AddComponentWith<VelkorGUI::StartPanel>([&](VelkorGUI::StartPanel& s) {
    s.hand = &hand->transform();
    s.handEndPos = &handEnd->transform();
    s.text1 = shadow;
    s.text2 = hint;
    s.text = game_scene::kStartText;
  });
  return panel;
}

// Creation order is drawing order here: the backdrops come first so that each panel lies over
// them. On return only the start panel is active.
Panels BuildPanels(int number) {
  korrin::Canvas* canvas = korrin::Canvas::Create("Level UI");
  canvas->sortingOrder = kPanelsSortingOrder;
  korrin::Transform& root = canvas->transform();
  Panels p;
  p.black = Backdrop(root, "Black BG", {0, 0, 0, 0.62f});
  p.white = Backdrop(root, "White BG", {1, 1, 1, 0.38f});
  p.start = StartPanelObject(root, number);

  // Repeats the plate and label of the start panel with the same position, size and colour; change
  // both places together or the level number jumps when the panels switch.
  p.inGame = Panel(root, game_scene::kInGamePanelName);
  Plate(p.inGame->transform(), {0, -80}, {360, 96}, {0.5f, 1});
  Text(p.inGame->transform(), game_scene::kLevelLabelName, "LEVEL " + std::to_string(number), {0, -80}, {700, 100},
       64, kInk, {0.5f, 1});

  p.fail = Panel(root, game_scene::kFailPanelName);
  Text(p.fail->transform(), "Title", "OUT OF HEALTH", {0, 300}, {1000, 140}, 88, kInk);
  Text(p.fail->transform(), "Level", "LEVEL " + std::to_string(number), {0, 170}, {700, 90}, 60, kInk);
  p.retry = MakeButton(p.fail->transform(), game_scene::kRetryButtonName, "Retry", {0, -150});

  p.win = Panel(root, game_scene::kWinPanelName);
  Text(p.win->transform(), "Title", "LEVEL " + std::to_string(number) + " CLEARED", {0, 420}, {1000, 120}, 84,
       kButtonInk);
  VelkorGUI::ResultCardStyle card;
  card.size = {760, 420};
  card.scoreY = 120;
  card.scoreFontSize = 72;
  card.starY = -40;
  card.starSize = 150;
  card.starSpacing = 190;
  VelkorGUI::BuildResultCard(p.win->transform(), card);
  p.next = MakeButton(p.win->transform(), game_scene::kNextButtonName, "Next", {0, -330});

  // Shown by the manager when it starts; until then none of them runs.
  for (SceneObject* o : {p.black, p.white, p.inGame, p.fail, p.win}) o->SetActive(false);
  return p;
}

// Wires the finished panels to the flow. The manager has to exist before the controller, which
// keeps a pointer to it; the controller is told which game events mean start, failure and
// completion, and the buttons call the controller rather than the manager.
void LevelFlow(const Panels& p) {
  VelkorGUI::UIManager* manager =
      SceneObject::Create("UI Manager")->AddComponentWith<VelkorGUI::UIManager>([&](VelkorGUI::UIManager& m) {
        m.blackBG = p.black;
        m.whiteBG = p.white;
        m.startPanel = p.start;
        m.inGamePanel = p.inGame;
        m.failPanel = p.fail;
        m.winPanel = p.win;
      });
  VelkorGUI::UIController* controller = SceneObject::Create("UI Controller")
                                            ->AddComponentWith<VelkorGUI::UIController>([&](VelkorGUI::UIController& c) {
                                              c.mainManager = manager;
                                              c.listenToGameEvent = true;
                                              c.levelStartEvent = GameEvent::LevelStart;
                                              c.levelFailEvent = GameEvent::LevelFail;
                                              c.levelCompleteEvent = GameEvent::LevelComplete;
                                            });
  // The click handlers run long after this function has returned, so they capture the Ref by value
  // and nothing of `p`.
  korrin::Ref<VelkorGUI::UIController> ref(controller);
  p.next->onClick.AddListener([ref] { ref->NextLevel(); });
  p.retry->onClick.AddListener([ref] { ref->ResetLevel(); });

  SceneObject::Create("First Input")->AddComponent<CheckFirstInput>();
  SceneObject::Create("Back Button")->AddComponent<CheckResetScene>();
}

// Gives the scene its vignette and slightly raised saturation; a weight of 1 applies the settings
// in full.
void PostVolume() {
  korrin::PostProcessVolume* volume = SceneObject::Create("Post")->AddComponent<korrin::PostProcessVolume>();
  volume->settings.vignetteIntensity = 0.3f;
  volume->settings.saturation = 12;
  volume->weight = 1;
}

}  // namespace

// Builds the level in the scene that has just become active. The playfield comes before the
// keyboard aim, which needs its input, player and target, and the panels come before the flow that
// switches them.
void BuildLevelScene(const LevelDesc& level) {
  // The launcher holds index 0 of the scene list, so the index is already the number to show: the
  // first level of the pack has index 1 and reads "LEVEL 1".
  const int number = korrin::Scenes::activeIndex();
  // Alone on its object: a second loader destroys its object at creation.
  SceneObject::Create("Level Loader")->AddComponent<LevelLoader>();
  Playfield field;
  try {
    field = BuildPlayfield(level.field);
  } catch (const std::invalid_argument& e) {
    // The builder is given only the field, so the file and level name are added here for whoever
    // edits the pack. Exceptions of other types pass through unchanged.
    throw std::invalid_argument(level.file + ": level '" + level.name + "': " + e.what());
  }
  SceneObject::Create("Keyboard Aim")->AddComponentWith<AxisAim>([&](AxisAim& a) {
    // AxisAim checks this component's enabled state, so axis aiming stops whenever the pointer
    // input is switched off, as it is during a turn.
    a.input = field.input;
    a.player = field.player;
    a.target = field.aimTarget;
    // The range is symmetric about the target's local zero: an aimRange of 3 lets x run from -3 to
    // 3.
    a.targetRangeX = {-level.field.aimRange, level.field.aimRange};
  });
  PostVolume();
  LevelFlow(BuildPanels(number));
}
