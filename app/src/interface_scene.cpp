// The interface demo's scene: the toolkit's widgets on one portrait screen. A toast queue at the
// top, the win panel's result card flying in with its stars, a progress bar animating between
// stored values, three blocks drifting under scene labels that stay over them, a ranking list
// re-sorting rows whose scores climb at different speeds, a count-down whose end queues a toast,
// pooled labels entering and leaving, and a scripted finger pressing, dragging and tapping with
// the pointer hint following it.
//
// Everything sits on a root canvas anchored at its centre inside the 1080 x 1920 reference area,
// which the expand rule always keeps on screen, so the same layout holds in portrait and landscape.
#if defined(HAVE_KORRIN_TOOLKIT) && defined(HAVE_KORRIN_PLATFORM_RENDER)
#include "interface_scene.hpp"

#include <array>
#include <cmath>

#include "events/TweenExt.hpp"
#ifdef HAVE_KORRIN_GAME
#include "game/ui/ResultCardBuilder.hpp"
#include "game/ui/UIManager.hpp"
#endif
#include "korrin/pool/object_pool.hpp"
#include "korrin/core/input.hpp"
#include "korrin/core/screen.hpp"
#include "korrin/procedural_image/procedural_image.hpp"
#include "korrin/render/render.hpp"
#include "korrin/ui/ui.hpp"
#include "ui/CountDownLabel.hpp"
#include "ui/LabelPool.hpp"
#include "ui/NumberText.hpp"
#include "ui/PointerGUI.hpp"
#include "ui/ProgressBar.hpp"
#include "ui/RankManager.hpp"
#include "ui/SceneLabelManager.hpp"
#include "ui/Toast.hpp"
#include "ui/TweenLabel.hpp"

namespace korrin::app {
namespace {

// Builds the whole screen in one call of BuildInterfaceScene and then leaves it to components.
// Builder creates most widgets and records them in the optional InterfaceLayout, and the
// components added afterwards receive pointers to the widgets they drive. From then on timers
// change the bar, the scores, the toasts and the pooled labels, while per-frame updates move the
// blocks, the ranking rows and the scripted pointer. Timer and click callbacks hold a Ref and test
// it, so one that fires after its target is gone does nothing.
const Color kPanel{0.13f, 0.15f, 0.26f, 0.94f};
const Color kInk{0.93f, 0.95f, 1.0f, 1};
const Color kMuted{0.62f, 0.68f, 0.86f, 1};
const Color kAccent{0.35f, 0.82f, 1.0f, 1};
const Color kWarm{1.0f, 0.72f, 0.3f, 1};

// Both anchors go to the parent's centre, so the position is an offset from there with y upwards,
// and the size delta is the full size. Children of a panel are therefore laid out around that
// panel's middle.
RectTransform* Place(SceneObject* o, Vec2 centre, Vec2 size) {
  RectTransform* rt = RectTransform::Of(*o);
  rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(centre);
  return rt;
}

// Makes sections, texts and buttons and files each in its own list of the layout; with a null
// layout it only builds. Objects created directly with CreateUiObject, such as the ranking rows
// and the bar's fill, are not recorded.
class Builder {
 public:
  explicit Builder(InterfaceLayout* layout) : layout_(layout) {}

  RectTransform* Panel(Transform& parent, const char* name, Vec2 centre, Vec2 size, Color c = kPanel) {
    SceneObject* o = CreateUiObject(name, &parent);
    RectTransform* rt = Place(o, centre, size);
    Image* img = o->AddComponent<Image>();
    img->SetColor(c);
    img->cornerRadius = 26;
    if (layout_) layout_->blocks.emplace_back(rt);
    return rt;
  }
  // A section without a background of its own (the 3D band).
  RectTransform* Area(Transform& parent, const char* name, Vec2 centre, Vec2 size) {
    RectTransform* rt = Place(CreateUiObject(name, &parent), centre, size);
    if (layout_) layout_->blocks.emplace_back(rt);
    return rt;
  }
  // The first text also names the object, so a label created as "9999" keeps that name after its
  // real score is set.
  Label* Text(Transform& parent, const char* text, Vec2 centre, Vec2 size, float fontSize, Color c,
              HorizontalAlign h = HorizontalAlign::Center, bool bold = false) {
    SceneObject* o = CreateUiObject(text, &parent);
    Place(o, centre, size);
    Label* l = o->AddComponent<Label>();
    l->SetText(text);
    l->fontSize = fontSize;
    l->bold = bold;
    l->SetColor(c);
    l->SetAlignment(h, VerticalAlign::Middle);
    l->wordWrap = false;
    if (layout_) layout_->texts.emplace_back(l);
    return l;
  }
  // One button adds to two lists: its rect to the buttons and, through Text, its caption to the
  // texts.
  Button* MakeButton(Transform& parent, const char* text, Vec2 centre, Vec2 size) {
    RectTransform* rt = Place(CreateUiObject(text, &parent), centre, size);
    Image* img = rt->sceneObject().AddComponent<Image>();
    img->SetColor(kAccent);
    // Half the height rounds the ends into semicircles: a button 96 high gets a radius of 48.
    img->cornerRadius = size.y * 0.5f;
    Button* b = rt->sceneObject().AddComponent<Button>();
    Text(*rt, text, {0, 0}, size, 36, Color{0.05f, 0.1f, 0.2f, 1}, HorizontalAlign::Center, true);
    if (layout_) layout_->buttons.emplace_back(rt);
    return b;
  }

 private:
  InterfaceLayout* layout_;
};

// --- progress bar ---

// A bar drawn by a filled image and a percentage; it keeps tweenRatio on what it shows, so every
// animation starts from the bar as it is.
class DemoBar : public ProgressBar {
 public:
  Ref<Image> fill;
  Ref<Label> percent;
  void Show(float ratio) {
    fill->SetFillAmount(ratio);
    // Only the text is rounded; the fill and tweenRatio keep the exact value, so 0.826 reads as 83
    // but the next animation starts from 0.826.
    NumberText::SetText(*percent, "{0}%", std::round(ratio * 100.0f));
    data.tweenRatio = ratio;
  }

 protected:
  void InitUI() override { Show(0); }
  void UpdateUI(float ratio) override { Show(ratio); }
};

// Animates the bar through a fixed list of values, one every `period` seconds.
class BarDriver : public Component {
 public:
  Ref<DemoBar> bar;
  float period = 1.6f;
  int next = 0;
  void OnStart() override {
    bar->SetProgress(0.1f);
    Ref<BarDriver> self(this);
    TweenExt::Every(*this, period, [self] {
      if (BarDriver* d = self.get()) d->Step();
    }).setOnCompleteOnStart();
  }
  void Step() {
    static constexpr std::array<float, 4> kValues{0.82f, 0.35f, 1.0f, 0.6f};
    // The index wraps, so the bar goes to 0.82, 0.35, 1.0, 0.6 and then 0.82 again.
    bar->AnimateProgress(kValues[static_cast<size_t>(next++) % kValues.size()]);
  }
};

// --- ranking list ---

// One row: its score climbs, and the row slides to the place its rank gives it.
class RankRow : public Component {
 public:
  Ref<RankUnit> unit;
  Ref<Label> place;
  Ref<Label> score;
  float gain = 1;  // points per tick
  float rowHeight = 76;
  float top = 0;  // anchored y of rank 0
  // Starts at -1 so that even rank 0 counts as a change and the row gets its first place text.
  int shownRank = -1;
  TweenID move;
  void OnStart() override {
    Ref<RankRow> self(this);
    TweenExt::Every(*this, 0.25f, [self] {
      if (RankRow* r = self.get()) r->Tick();
    });
  }
  // Changes the score only; the row moves when OnUpdate sees a new unit->rank. Tobb, from 90 with
  // 7 a tick, passes Mira, from 120 with 3 a tick, on the eighth tick: 146 against 144, about two
  // seconds in.
  void Tick() {
    unit->data += gain;
    NumberText::SetText(*score, unit->data);
  }
  void OnUpdate() override {
    // Without this test every frame would start a new slide, and the row would keep restarting its
    // ease.
    if (unit->rank == shownRank) return;
    shownRank = unit->rank;
    NumberText::SetText(*place, "#{0}", static_cast<float>(shownRank + 1));
    auto& rt = *RectTransform::Of(sceneObject());
    // Rank 2 goes to 90 - 76 * 2 = -62 and is labelled "#3", as ranks count from zero.
    const Vec3 to{0, top - rowHeight * static_cast<float>(shownRank), 0};
    TweenExt::setTweenId(TweenExt::TweenPos(rt, to, 0.35f).setEase(TweenEase::OutCubic), move);
  }
};

// --- scene labels ---

// Drifts along a slow figure of eight around where it started.
class Drift : public Component {
 public:
  Vec3 centre;
  Vec3 reach{0.4f, 0.16f, 1.0f};
  float speed = 0.7f;
  float phase = 0;
  // The block must be in place before this runs. OnUpdate then sets an absolute position around
  // this point each frame, so a later move made elsewhere is overwritten.
  void OnStart() override { centre = transform().position(); }
  void OnUpdate() override {
    const float t = static_cast<float>(Time::time()) * speed + phase;
    // The height swings twice for each sideways swing, which draws the eight; at speed 0.7 one
    // round takes 2 pi / 0.7, about 9 seconds. With t at 0 the block is at its full depth reach,
    // not at the centre.
    transform().SetPosition(centre + Vec3{std::sin(t) * reach.x, std::sin(t * 2.0f) * reach.y, std::cos(t) * reach.z});
    transform().SetRotation(Quat::Euler(15, t * 40.0f, 0));
  }
};

// --- the scripted finger ---

// Installs a scripted pointer for as long as it is enabled: a press that drags across the screen,
// a release, then a tap, on a 4.2 s loop (positions as shares of the screen).
class ScriptedFinger : public Component {
 public:
  static constexpr double kLoop = 4.2;
  void OnEnable() override {
    Engine& e = Engine::Current();
    // Kept so that OnDisable can hand the input back to whatever was installed before.
    previous_ = e.input().backend();
    e.SetInputBackend(&input_);
  }
  void OnDisable() override {
    Engine& e = Engine::Current();
    // input_ lives inside this component, so the engine must not go on using it afterwards. If
    // another backend has been installed meanwhile, that one is left alone.
    if (e.input().backend() == &input_) e.SetInputBackend(previous_);
  }
  void OnUpdate() override {
    // The loop follows the engine's time and not the moment of enabling, so a finger enabled late
    // joins in the middle of it.
    const double t = std::fmod(Time::time(), kLoop);
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    auto at = [&](float x, float y) { return Vec2{x * w, y * h}; };
    if (t >= 0.5 && t < 1.7) {
      const float u = static_cast<float>((t - 0.5) / 1.2);
      // Smoothstep, slow at both ends: a quarter of the way through, u = 0.25 gives s = 0.156 and
      // x = 0.28 + 0.46 * 0.156 = 0.352. The sine bends the path by up to 0.05 of the height at
      // the middle and by nothing at the ends.
      const float s = u * u * (3 - 2 * u);
      input_.SetPointer(at(0.28f + 0.46f * s, 0.47f - 0.05f * std::sin(s * 3.14159f)), true);
    } else if (t >= 2.7 && t < 2.8) {
      input_.SetPointer(at(0.62f, 0.40f), true);
    } else {
      // Between presses the pointer rests where the drag ended, 0.28 + 0.46 = 0.74, and from 2.8
      // at the tap's place. At 2.7 it jumps to the tap with the press itself, so the tap does not
      // become a drag.
      input_.SetPointer(t < 2.7 ? at(0.74f, 0.47f) : at(0.62f, 0.40f), false);
    }
  }

 private:
  ScriptedInput input_;
  InputBackend* previous_ = nullptr;
};

// --- the script of the short-lived texts and the card ---

// Queues toasts, starts the count-down and replays the card on a loop of `kLoop` seconds; pooled
// labels pop up inside their panel twice a second.
class Director : public Component {
 public:
  static constexpr float kLoop = 8.0f;
  // Null when the game's card is not built in; Loop then skips the replay and does the rest.
  Ref<SceneObject> winPanel;
  Ref<RectTransform> poolArea;
  int popped = 0;
  void OnStart() override {
    Ref<Director> self(this);
    TweenExt::Add(*this, GameEvent::CountDownEnd, [] { Toast::Show("Count-down done"); });
    // The loop's timer is created only after 0.2 s, so no toast or count-down is requested before
    // that. Both nested callbacks test the Ref again, as the director may go away between them.
    TweenExt::After(*this, 0.2f, [self] {
      if (Director* d = self.get())
        TweenExt::Every(*d, kLoop, [self] {
          if (Director* e = self.get()) e->Loop();
        }).setOnCompleteOnStart();
    });
    TweenExt::Every(*this, 0.5f, [self] {
      if (Director* d = self.get()) d->Pop();
    }).setOnCompleteOnStart();
  }
  void Loop() {
    Toast::Show("Level 3 cleared");
    Toast::Show("New best: 300");
    Toast::Show("Three stars!");
    TweenExt::Dispatch(*this, GameEvent::CountDownStart);
    // A pass in the first second leaves the card alone, as it is still on its first showing. A
    // panel that has been switched off elsewhere also stays off.
    if (winPanel && winPanel->activeSelf() && Time::time() > 1.0) {
      winPanel->SetActive(false);  // shown again: the card replays
      winPanel->SetActive(true);
    }
  }
  // A pooled label at one of six places of the pool's panel (screen pixels), entering from below.
  void Pop() {
    static constexpr std::array<Vec2, 6> kSpots{Vec2{-150, -25}, Vec2{0, -5}, Vec2{150, -35},
                                                Vec2{-80, -10},  Vec2{80, -20}, Vec2{0, -40}};
    static constexpr std::array<const char*, 6> kTexts{"+10", "+25", "combo", "+5", "+50", "nice"};
    // The same index picks the place and the text, so both arrays must keep the same length.
    const size_t k = static_cast<size_t>(popped++) % kSpots.size();
    const Rect r = poolArea->worldBounds();
    // The spots are in canvas units but the label is placed in pixels. A panel drawn 245 pixels
    // wide gives 245 / 490 = 0.5, so the spot at -150 lands 75 pixels left of the centre. The 490
    // must match the width given to the "Label Pool" panel.
    const float scale = r.width / 490.0f;  // pixels per canvas unit
    TweenLabel* l = LabelPool::GetLabel();
    // When the pool has no label to give, this pop is skipped; popped has already moved on, so the
    // next one uses the next spot.
    if (!l) return;
    l->SetEnterOffset({0, -20 * scale, 0});
    l->SetExitOffset({0, 20 * scale, 0});
    l->SetPosition({r.center().x + kSpots[k].x * scale, r.center().y + kSpots[k].y * scale, 0});
    l->SetText(kTexts[k]);
  }
};

// Each call creates a material of its own, so colouring one block leaves the others as they are.
// The default emission is black and adds no glow.
Material* Lit(Color c, Color emission = Color{0, 0, 0, 1}) {
  Material* m = Engine::Current().CreateAsset<Material>(&Shader::Lit());
  m->SetColor(c);
  m->SetColor("_EmissionColor", emission);
  return m;
}

void BuildPointerHint(Transform& canvas) {
  SceneObject* root = CreateUiObject("Pointer Hint", &canvas);
  Place(root, {0, 0}, {10, 10});
  SceneObject* ring = CreateUiObject("Click Grow", &root->transform());
  Place(ring, {0, 0}, {160, 160});
  auto* ringImage = ring->AddComponent<ProceduralImage>();
  ringImage->SetDrawShape(DrawShape::Circle);
  ringImage->SetCircleRadius(76);
  // Fully transparent, so the ring shows nothing until PointerGUI gives it a colour.
  ringImage->SetColor({1, 1, 1, 0});
  SceneObject* shadow = CreateUiObject("Finger Shadow", &root->transform());
  RectTransform* srt = Place(shadow, {10, -8}, {64, 132});
  // With the pivot on the top edge, the position sets the fingertip and the 24 degree tilt turns
  // around it. The finger below uses the same pivot and tilt, so the two stay parallel, with the
  // shadow 16 units left and 22 lower.
  srt->SetPivot({0.5f, 1});
  srt->SetLocalRotation(Quat::Euler(0, 0, 24));
  // The finger and its shadow are plain rounded images, drawn in the interface's own batch; only the
  // ring needs the procedural image's stroke and fall-off.
  auto* shadowImage = shadow->AddComponent<Image>();
  shadowImage->cornerRadius = 32;
  shadowImage->edgeSoftness = 8;
  shadowImage->SetColor({0, 0, 0, 0.35f});
  SceneObject* finger = CreateUiObject("Finger Face", &root->transform());
  RectTransform* frt = Place(finger, {26, 14}, {64, 132});
  frt->SetPivot({0.5f, 1});
  frt->SetLocalRotation(Quat::Euler(0, 0, 24));
  auto* fingerImage = finger->AddComponent<Image>();
  fingerImage->cornerRadius = 32;
  fingerImage->SetColor({1.0f, 0.87f, 0.76f, 1});
  // Only the parts start hidden. The root carries PointerGUI and must stay active for it to run
  // and bring them out.
  for (SceneObject* o : {ring, shadow, finger}) o->SetActive(false);
  root->AddComponentWith<PointerGUI>([&](PointerGUI& p) {
    p.clickGrow = ring;
    p.clickGrowImage = ringImage;
    p.fingerFace = finger;
    p.fingerShadow = shadow;
    p.growStart = Color{1, 1, 1, 0.2f};
    // The middle and end colours differ only in alpha, 0.9 and 0, so a blend between them fades
    // without changing hue.
    p.growMid = Color{kAccent.r, kAccent.g, kAccent.b, 0.9f};
    p.growEnd = Color{kAccent.r, kAccent.g, kAccent.b, 0};
    p.growStrokeEnd = 0;
  });
}

}  // namespace

// layout may be null; otherwise entries are appended to its lists without clearing them first.
// scriptedFinger picks the caption at the bottom and decides whether the pointer is taken over,
// which lasts as long as that component is enabled.
void BuildInterfaceScene(InterfaceLayout* layout, bool scriptedFinger) {
  const Color background{0.06f, 0.07f, 0.13f, 1};
  RenderSettings::Current().clearColor = background;
  RenderSettings::Current().ambient = Color{0.55f, 0.58f, 0.7f, 1};
  SceneObject* sun = SceneObject::Create("Sun");
  sun->transform().SetEulerAngles({40, 25, 0});
  sun->AddComponent<Light>()->intensity = 1.1f;
  SceneObject* camObj = SceneObject::Create("Main Camera");
  camObj->SetTag("MainCamera");
  camObj->transform().SetPosition({0, 0, -10});
  Camera* cam = camObj->AddComponent<Camera>();
  cam->fieldOfView = 40;
  cam->backgroundColor = background;

  Builder ui(layout);
  Canvas* canvas = Canvas::Create("Canvas");
  Transform& root = canvas->transform();

  ui.Text(root, "Tamsor interface", {0, 780}, {1000, 80}, 60, Color::white(), HorizontalAlign::Center, true);

  // --- toast queue, against the top edge ---
  RectTransform* toastPanel = ui.Panel(root, "Toast", {0, -55}, {760, 110}, Color{0.2f, 0.24f, 0.42f, 0.97f});
  // Panel has tied the toast to the canvas centre, so the anchors move to the top edge and the
  // position is set again against them. At -55, half the height of 110, its upper side lies on the
  // screen's edge.
  toastPanel->SetAnchors({0.5f, 1}, {0.5f, 1});
  toastPanel->SetAnchoredPosition({0, -55});
  Label* toastText = ui.Text(*toastPanel, "New best: 300", {0, -8}, {700, 70}, 40, kInk, HorizontalAlign::Center, true);
  toastPanel->sceneObject().AddComponentWith<Toast>([&](Toast& t) {
    t.label = toastText;
    t.panel = toastPanel;
    // The panel's full height, so a shift this far up from its resting place takes all of it off
    // the screen.
    t.moveOffset = 110;
  });

  // --- the win panel's result card ---
  SceneObject* winPanel = nullptr;
#ifdef HAVE_KORRIN_GAME
  {
    // These totals are static and shared with the game's interface. No level is played here, so
    // they are set by hand, and the 300 has to agree with the score text written below.
    VelkorGUI::UIManager::totalScore = 300;
    VelkorGUI::UIManager::totalStar = 3;
    RectTransform* win = ui.Area(root, "Win Panel", {0, 535}, {640, 380});
    winPanel = &win->sceneObject();
    VelkorGUI::ResultCardParts card = VelkorGUI::BuildResultCard(*win);
    // The score label comes from BuildResultCard and not from Builder, so it has to be recorded
    // separately.
    if (layout) layout->texts.push_back(card.score);
    card.score->SetText("SCORE 300");
    Button* replay = ui.MakeButton(*card.card, "Replay", {0, -112}, {200, 96});
    Ref<SceneObject> winRef(winPanel);
    // The button sits inside the panel that it switches off and on again, so a click replays the
    // card together with the button itself.
    replay->onClick.AddListener([winRef] {
      if (SceneObject* w = winRef.get()) {
        w->SetActive(false);
        w->SetActive(true);
      }
    });
  }
#endif

  // --- progress bar ---
  RectTransform* progress = ui.Panel(root, "Progress", {0, 280}, {980, 130});
  ui.Text(*progress, "Loading", {-370, 0}, {200, 60}, 36, kMuted, HorizontalAlign::Left);
  RectTransform* track = ui.Panel(*progress, "Track", {-20, 0}, {420, 40}, Color{0.06f, 0.07f, 0.13f, 1});
  // This removes the track that Panel has just recorded. It must stay directly after that call,
  // because a Panel or Area in between would be the entry removed instead.
  if (layout) layout->blocks.pop_back();  // inside its section
  track->sceneObject().GetComponent<Image>()->cornerRadius = 20;
  SceneObject* fillObj = CreateUiObject("Fill", track);
  // The fill has the track's full size at every value; the Filled type shows just a part of it, so
  // DemoBar never resizes the rect.
  Place(fillObj, {0, 0}, {420, 40});
  Image* fill = fillObj->AddComponent<Image>();
  fill->SetColor(kAccent);
  fill->type = ImageType::Filled;
  fill->cornerRadius = 20;
  Label* percent = ui.Text(*progress, "100%", {250, 0}, {120, 60}, 36, kInk, HorizontalAlign::Right, true);
  auto* bar = progress->sceneObject().AddComponentWith<DemoBar>([&](DemoBar& b) {
    b.fill = fill;
    b.percent = percent;
  });
  Button* fillButton = ui.MakeButton(*progress, "Fill", {395, 0}, {150, 96});
  Ref<DemoBar> barRef(bar);
  // The driver's timer is not paused, so the bar leaves the full mark again at the next step, at
  // most 1.6 seconds later.
  fillButton->onClick.AddListener([barRef] {
    if (DemoBar* b = barRef.get()) b->AnimateProgress(1.0f);
  });
  progress->sceneObject().AddComponentWith<BarDriver>([&](BarDriver& d) { d.bar = bar; });

  // --- scene labels over drifting blocks ---
  RectTransform* band = ui.Area(root, "Scene", {0, -60}, {1000, 440});
  ui.Text(*band, "scene labels", {-330, -185}, {300, 50}, 30, kMuted, HorizontalAlign::Left);
  SceneObject* labels = CreateUiObject("Scene Labels", &root);
  Place(labels, {0, 0}, {10, 10});
  SceneObject* prefabObj = CreateUiObject("Scene Label", &labels->transform());
  Place(prefabObj, {0, 0}, {240, 56});
  Label* prefab = prefabObj->AddComponent<Label>();
  prefab->fontSize = 38;
  prefab->bold = true;
  prefab->SetColor(kInk);
  prefab->SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
  prefab->wordWrap = false;
  // This label is only the pattern handed to the manager below, so it is hidden and its empty text
  // never takes part in the screen.
  prefabObj->SetActive(false);
  labels->AddComponentWith<SceneLabelManager>([&](SceneLabelManager& m) { m.labelPrefab = prefab; });
  struct BlockPlace {
    const char* name;
    Vec3 at;
    Color color;
    float phase;
  };
  // The phases 0, 2.1 and 4.2 are about a third of a full turn apart, which keeps the three blocks
  // from moving in step.
  const BlockPlace places[] = {{"Mira", {-0.95f, -0.45f, 0}, {1.0f, 0.45f, 0.4f, 1}, 0.0f},
                             {"Tobb", {0.0f, -0.2f, 0.6f}, {0.45f, 0.85f, 0.45f, 1}, 2.1f},
                             {"Vel", {0.95f, -0.5f, 0}, {0.45f, 0.62f, 1.0f, 1}, 4.2f}};
  for (const BlockPlace& s : places) {
    SceneObject* block = SceneObject::Create(s.name);
    block->transform().SetPosition(s.at);
    block->transform().SetLocalScale({0.42f, 0.42f, 0.42f});
    block->AddComponent<MeshRenderer>(PrimitiveType::Cube, Lit(s.color));
    block->AddComponentWith<Drift>([&](Drift& d) { d.phase = s.phase; });
    SceneObject* anchor = SceneObject::CreateChild(block->transform(), "Label Point");
    // The offset is scaled with the block: 1.15 * 0.42 = 0.48 above its centre, while the cube's
    // top face is at 0.21. As a child, the point follows the drift and the tilt too.
    anchor->transform().SetLocalPosition({0, 1.15f, 0});
    anchor->AddComponentWith<SceneLabelAgent>([&](SceneLabelAgent& a) { a.text = s.name; });
  }

  // --- ranking list ---
  RectTransform* ranking = ui.Panel(root, "Ranking", {-265, -535}, {490, 430});
  ui.Text(*ranking, "Ranking", {0, 170}, {440, 60}, 40, kInk, HorizontalAlign::Center, true);
  SceneObject::Create("Ranks")->AddComponent<RankManager>();
  struct RankEntry {
    const char* name;
    float start, gain;
    Color color;
  };
  const RankEntry rows[] = {{"Mira", 120, 3, {1.0f, 0.55f, 0.5f, 1}},
                          {"Tobb", 90, 7, {0.55f, 0.9f, 0.55f, 1}},
                          {"Vel", 60, 11, {0.55f, 0.7f, 1.0f, 1}},
                          {"Oska", 150, 1, kWarm}};
  // The rows start at 90, 14, -62 and -138, in the order of the table and not of the scores: Oska
  // has the highest start, 150, but begins at the bottom and slides once ranked. A row is 68 high,
  // which leaves a gap of 8.
  const float top = 90, rowHeight = 76;
  float y = top;
  for (const RankEntry& r : rows) {
    SceneObject* row = CreateUiObject(r.name, ranking);
    RectTransform* rt = Place(row, {0, y}, {440, 68});
    y -= rowHeight;
    Image* back = row->AddComponent<Image>();
    back->SetColor({1, 1, 1, 0.06f});
    back->cornerRadius = 18;
    Label* place = ui.Text(*rt, "#4", {-165, 0}, {90, 56}, 34, kMuted, HorizontalAlign::Left, true);
    ui.Text(*rt, r.name, {-30, 0}, {170, 56}, 34, r.color, HorizontalAlign::Left, true);
    Label* score = ui.Text(*rt, "9999", {150, 0}, {120, 56}, 34, kInk, HorizontalAlign::Right);
    // Shows the starting score at once, since the first tick comes a quarter of a second later.
    // The unit gets the same number below, so the first tick continues from what is shown.
    NumberText::SetText(*score, r.start);
    auto* unit = row->AddComponent<RankUnit>();
    unit->data = r.start;
    row->AddComponentWith<RankRow>([&](RankRow& rr) {
      rr.unit = unit;
      rr.place = place;
      rr.score = score;
      rr.gain = r.gain;
      // The values that placed the rows above, so every slide ends on the same grid.
      rr.top = top;
      rr.rowHeight = rowHeight;
    });
  }

  // --- count-down ---
  RectTransform* countPanel = ui.Panel(root, "Count-down", {265, -420}, {490, 200});
  ui.Text(*countPanel, "Count-down", {0, 62}, {440, 56}, 34, kMuted, HorizontalAlign::Center);
  Label* count = ui.Text(*countPanel, "GO!", {0, -25}, {440, 110}, 84, kAccent, HorizontalAlign::Center, true);
  // Emptied after creation, so the panel shows no "GO!" before the count-down has begun.
  count->SetText("");
  countPanel->sceneObject().AddComponentWith<CountDownLabel>([&](CountDownLabel& c) {
    c.label = count;
    c.stringList = {"3", "2", "1", "GO!"};
    c.UID = "demo";
  });

  // --- pooled labels entering and leaving ---
  RectTransform* poolPanel = ui.Panel(root, "Label Pool", {265, -640}, {490, 210});
  ui.Text(*poolPanel, "Label pool", {0, 72}, {440, 56}, 34, kMuted, HorizontalAlign::Center);
  SceneObject* poolTemplate = CreateUiObject("Pooled Label", poolPanel);
  Place(poolTemplate, {0, 0}, {150, 60});
  auto* poolText = poolTemplate->AddComponent<RichLabel>();
  poolText->fontSize = 40;
  poolText->bold = true;
  poolText->SetColor(kWarm);
  poolText->SetAlignment(HorizontalAlign::Center, VerticalAlign::Middle);
  poolText->wordWrap = false;
  poolText->SetText("+10");
  poolTemplate->AddComponentWith<TweenLabel>([&](TweenLabel& t) {
    t.textMesh = poolText;
    t.enterTime = 0.3f;
    t.showTime = 0.8f;
    t.hasEnterAlpha = true;
    t.hasEnterPos = true;
    t.enterPosEase = TweenEase::OutCubic;
    t.hasExitAlpha = true;
    t.hasExitPos = true;
    t.exitTime = 0.4f;
  });
  auto* objectPool = poolPanel->sceneObject().AddComponent<ObjectPool>();
  objectPool->SetTemplate(poolTemplate);
  // A label enters for 0.3 s, shows for 0.8 s and leaves for 0.4 s, 1.5 s together. With a pop
  // every 0.5 s about three are out at once, so six ready ones cover the demand.
  objectPool->preload = 6;
  // Director reaches the pool through the static LabelPool::GetLabel and holds no reference to it,
  // so removing this component would break Pop without any compile error.
  poolPanel->sceneObject().AddComponentWith<LabelPool>([&](LabelPool& p) { p.pool = objectPool; });

  ui.Text(root, scriptedFinger ? "the pointer hint follows a scripted finger" : "the pointer hint follows your finger",
          {0, -850}, {1000, 60}, 32, kMuted);
  SceneObject::Create("Director")->AddComponentWith<Director>([&](Director& d) {
    d.winPanel = winPanel;
    d.poolArea = poolPanel;
  });

  // Built after the panels, so that the hint comes last among the canvas's children.
  BuildPointerHint(root);
  // Without this component the engine keeps the input backend it already has, and the hint follows
  // the real pointer.
  if (scriptedFinger) SceneObject::Create("Scripted Finger")->AddComponent<ScriptedFinger>();
}

}  // namespace korrin::app
#endif
