/*
 * Runs the panel from which the rhythm player is set and driven, and writes rhythm lines into the
 * active song. User actions go from the controls through UpdateData and DoDataExchange, or
 * straight from a handler, into the player; its reports come back through the PlayerView that
 * ConnectPlayer fills. Reports that change widgets pass through OnGuiThread, since they may arrive
 * on another thread, and the player's patterns are copied under its lock before they are shown.
 * The tempo and bar length are held twice, as the player's valid value and as the value the field
 * shows, and the two may differ. OnInitDialog has to create the slider and radio buttons before
 * the layout, the signals and the player's view can use them.
 */
#include "audio_control_panel.h"

#include "audio/midi_out_device.h"
#include "audio/player_timer.h"
#include "audio/rhythm_player.h"
#include "engine/directives.h"
#include "engine/text_format.h"
#include "platform/window/app_services.h"
#include "platform/window/message_box.h"
#include "platform/window/standard_ids.h"
#include "resources/audio_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QThread>
#include <algorithm>
#include <array>
#include <tuple>
#include <type_traits>

namespace fw {
namespace {

// The highest velocity a MIDI note can carry.
constexpr int kStrumVelocity = 127;
// MIDI program numbers run from 0 to 127.
constexpr int kInstruments = 128;

// The pick rows the hidden pick Define button writes.
constexpr std::array<const char*, 6> kDefinedPickRows{
    "X       X       ", "    X      X    ", "   X X X  X    X",
    "  X   X  X    X ", " X      X    X  ", "X           X   ",
};

// Puts `widget` in the place of the template's control `id` (a label marking the place), with
// the control's name and text, so that tests and the window see it as that control.
template <typename W> W* PutInPlace(platform::Dialog& dialog, int id, W* widget)
{
    QWidget* place = dialog.Item(id);
    widget->setGeometry(place->geometry());
    widget->setObjectName(place->objectName());
    // Only buttons take over the label's text; the check at compile time is needed because a
    // QSlider has no setText.
    if (auto* label = dynamic_cast<QLabel*>(place); label != nullptr) {
        if constexpr (std::is_base_of_v<QAbstractButton, W>)
            widget->setText(label->text());
    }
    // The label gives up its name, so that a search by object name finds the new widget and not
    // the hidden label.
    place->setObjectName(QString());
    place->hide();
    widget->show();
    return widget;
}

} // namespace

// The two field values start out equal to the player's. The slider and radio button pointers stay
// null until OnInitDialog.
CAudioControlPanel::CAudioControlPanel(CRhythmPlayer& player, CMidiOutDevice& device)
    : platform::Dialog(res::AudioControlPanelDialog()), m_player(player), m_device(device),
      m_tempoField(player.Tempo()), m_barLengthField(player.BarLength())
{}

CAudioControlPanel::~CAudioControlPanel()
{
    // The tick no longer reaches these windows; the timer stops whatever the state.
    m_player.SetPlayerView({});
    m_player.Close();
    // The device closes last: the player's timer has to be stopped before the port it plays
    // through goes away.
    m_device.Close();
}

QComboBox* CAudioControlPanel::StrumCombo() const
{
    return ItemAs<QComboBox>(res::IDC_STRUM_PATTERN);
}

QComboBox* CAudioControlPanel::PickCombo() const
{
    return ItemAs<QComboBox>(res::IDC_PICK_PATTERN);
}

// Steps count from 1 and the boxes' ids must be consecutive: step 1 is IDC_STEP_FIRST and step 16
// is IDC_STEP_FIRST + 15.
QAbstractButton* CAudioControlPanel::StepBox(int step) const
{
    return ItemAs<QAbstractButton>(res::IDC_STEP_FIRST + step - 1);
}

// The order matters here. The substitute widgets come first, because the layout measures them. The
// player is connected before its pattern maps are set and it is reset, because its reports reach
// this panel only through the view. The signals are connected last, when the controls hold their
// first values.
bool CAudioControlPanel::OnInitDialog()
{
    using namespace res;
    m_slider = PutInPlace(*this, IDC_TEMPO_SLIDER, new QSlider(Qt::Horizontal, this));
    m_strumming = PutInPlace(*this, IDC_STRUMMING, new QRadioButton(this));
    m_picking = PutInPlace(*this, IDC_PICKING, new QRadioButton(this));
    // The two radio buttons are kept apart by their handlers, as the panel's events say.
    m_strumming->setAutoExclusive(false);
    m_picking->setAutoExclusive(false);
    for (int id : {IDC_DEFINE_PICK, IDC_ADD_PICK})
        Item(id)->hide();
    // Needs both radio buttons in place, as the width of their texts decides where the combos
    // start.
    MakeRoomForPatternRows();

    // Play Bass, no song, the fields.
    ItemAs<QAbstractButton>(IDC_PLAY_BASS)->setChecked(m_player.PlayBass());
    platform::Dialog::OnInitDialog();
    // Strumming to begin with.
    m_strumming->setChecked(true);
    m_picking->setChecked(false);
    // The slider.
    m_slider->setRange(kMinTempo, kMaxTempo);
    m_slider->setValue(m_player.Tempo());
    // The instruments; SetPatternMaps below fills the pattern combos from the presets.
    auto* instruments = ItemAs<QComboBox>(IDC_INSTRUMENT);
    // Items are added in number order, so an item's index is its instrument number;
    // OnInstrumentChanged relies on that.
    for (int i = 0; i < kInstruments; ++i)
        instruments->addItem(QString::fromStdString(FormatText(kInstrumentItem, {i})));
    instruments->setCurrentIndex(kDefaultInstrument);
    m_player.SetInstrument(kDefaultInstrument);
    // The fields, and the tick reaches this panel from now on.
    UpdateData(true);
    ConnectPlayer();
    // The panel's own pattern maps, then a reset.
    m_player.SetPatternMaps(nullptr, nullptr);
    m_player.Reset(true);
    ShowFields();

    OnCommand(IDC_TEMPO_MINUS, [this] { OnTempoStep(-1); });
    OnCommand(IDC_TEMPO_PLUS, [this] { OnTempoStep(+1); });
    OnCommand(IDC_PLAY, [this] { m_player.Play(); });
    OnCommand(IDC_STOP, [this] { m_player.Stop(); });
    OnCommand(IDC_RESET, [this] { m_player.Reset(true); });
    OnCommand(IDC_PREVIOUS_CHORD, [this] { m_player.PrevChord(); });
    OnCommand(IDC_NEXT_CHORD, [this] { m_player.NextChord(); });
    // The device is prepared before the strum, so that it is ready when the notes are sent.
    OnCommand(IDC_STRUM, [this] {
        m_device.PrepareForUse();
        m_player.Strum(kStrumVelocity);
    });
    OnCommand(IDC_DEFINE_TEMPO, [this] { OnDefineTempo(); });
    OnCommand(IDC_DEFINE_BAR_LENGTH, [this] { OnDefineBarLength(); });
    OnCommand(IDC_DEFINE_STRUM, [this] { OnDefineStrum(); });
    OnCommand(IDC_ADD_STRUM, [this] { OnAddStrum(); });
    OnCommand(IDC_DEFINE_PICK, [this] { OnDefinePick(); });
    OnCommand(IDC_ADD_PICK, [this] { OnAddPick(); });
    // These connections use clicked, activated and sliderReleased, which Qt emits for the user's
    // actions and not for setChecked, setCurrentIndex or setValue. The panel can therefore show
    // the player's state without its own handlers answering.
    connect(ItemAs<QAbstractButton>(IDC_EVERY_BAR), &QAbstractButton::clicked, this,
            [this] { UpdateData(true); });
    connect(ItemAs<QAbstractButton>(IDC_PLAY_BASS), &QAbstractButton::clicked, this,
            [this](bool on) { m_player.SetPlayBass(on); });
    // With auto-exclusion off, a click on the radio button already checked unchecks it.
    // SetStrumming sets both buttons again, so exactly one stays checked.
    connect(m_strumming, &QAbstractButton::clicked, this, [this] { SetStrumming(true); });
    connect(m_picking, &QAbstractButton::clicked, this, [this] { SetStrumming(false); });
    connect(StrumCombo(), &QComboBox::activated, this, [this] { OnStrumPatternChanged(); });
    connect(PickCombo(), &QComboBox::activated, this, [this] { OnPickPatternChanged(); });
    connect(instruments, &QComboBox::activated, this, [this] { OnInstrumentChanged(); });
    connect(m_slider, &QSlider::sliderReleased, this, [this] { OnSliderReleased(); });
    for (int step = 1; step <= 16; ++step)
        connect(StepBox(step), &QAbstractButton::clicked, this,
                [this, step](bool on) { m_player.SetStep(step, on); });
    ItemAs<QLineEdit>(IDC_TEMPO)->installEventFilter(this);
    return true;
}

// The look-alike of the panel's font can be wider than the one its layout was made with, so that
// "Strumming Pattern" runs into its combo and the Define and Add buttons cut their texts. The two
// pattern rows are laid out again for the font in use: the radio buttons' texts whole, the combos
// after them wide enough for a preset's name, the buttons as wide as their texts at the right
// edge. Where that needs more room the panel grows, and every control that reaches its right
// edge grows with it.
void CAudioControlPanel::MakeRoomForPatternRows()
{
    using namespace res;
    // Gaps and padding are in dialog units, so they scale with the font as the template does.
    const int gap = DialogUnitsToPixels(0, 0, 2, 0).width();
    const int padding = DialogUnitsToPixels(0, 0, 4, 0).width();
    auto* strumCombo = StrumCombo();
    QStyleOptionComboBox comboOption;
    comboOption.initFrom(strumCombo);
    comboOption.editable = true;
    // The style adds the frame and the arrow to the width of the text, which a font measurement
    // alone would miss.
    const int minimumCombo =
        style()
            ->sizeFromContents(QStyle::CT_ComboBox, &comboOption,
                               QSize(fontMetrics().horizontalAdvance(QStringLiteral("Preset1")) + padding,
                                     strumCombo->height()),
                               strumCombo)
            .width();
    // A button is never made narrower than it already is; its text gets padding on both sides.
    auto buttonWidth = [&](int id) {
        auto* button = ItemAs<QAbstractButton>(id);
        return std::max(button->width(),
                        button->fontMetrics().horizontalAdvance(button->text()) + 2 * padding);
    };
    // Both combos share one left edge, beyond the longer radio text. With a combo at 90, a radio
    // button at 10 whose hint is 95 wide and a gap of 4, they start at 109.
    const int comboLeft = std::max({strumCombo->x(), m_strumming->x() + m_strumming->sizeHint().width() + gap,
                                    m_picking->x() + m_picking->sizeHint().width() + gap});
    const int defineWidth = std::max(buttonWidth(IDC_DEFINE_STRUM), buttonWidth(IDC_DEFINE_PICK));
    const int addWidth = std::max(buttonWidth(IDC_ADD_STRUM), buttonWidth(IDC_ADD_PICK));
    // QRect::right() is the last pixel inside the rectangle, so 1 is added to get the edge after
    // it.
    const int templateRight = Item(IDC_ADD_STRUM)->geometry().right() + 1;
    // For example, with combos at 109, a smallest combo of 80, gaps of 4, Define 50 and Add 40
    // wide, the row needs 109 + 80 + 4 + 50 + 4 + 40 = 287. If the template ends at 250, the panel
    // grows by 37.
    const int right = std::max(templateRight, comboLeft + minimumCombo + gap + defineWidth + gap + addWidth);
    if (right > templateRight) {
        // Only direct children that end exactly at the old edge are stretched. The Add buttons may
        // be among them, but the loop below gives them their final place.
        for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (control->geometry().right() + 1 == templateRight)
                control->resize(control->width() + right - templateRight, control->height());
        setFixedWidth(width() + right - templateRight);
    }
    // Each row is laid out from the right edge leftwards, and the combo takes what is left. In the
    // example Add starts at 247, Define at 193, and the combo gets 193 - 4 - 109 = 80, its
    // smallest width. Hidden pick buttons are placed too, so both rows share the same columns.
    for (const auto& [radio, combo, define, add] :
         {std::tuple{m_strumming, IDC_STRUM_PATTERN, IDC_DEFINE_STRUM, IDC_ADD_STRUM},
          std::tuple{m_picking, IDC_PICK_PATTERN, IDC_DEFINE_PICK, IDC_ADD_PICK}}) {
        radio->resize(comboLeft - gap - radio->x(), radio->height());
        const int addLeft = right - addWidth;
        const int defineLeft = addLeft - gap - defineWidth;
        Item(add)->setGeometry(addLeft, Item(add)->y(), addWidth, Item(add)->height());
        Item(define)->setGeometry(defineLeft, Item(define)->y(), defineWidth, Item(define)->height());
        Item(combo)->setGeometry(comboLeft, Item(combo)->y(), defineLeft - gap - comboLeft,
                                 Item(combo)->height());
    }
}

// The first four callbacks change widgets and go through OnGuiThread. The last three run directly
// on the thread that calls them and their caller waits; takeFields reads the controls, so it
// belongs on the GUI thread.
void CAudioControlPanel::ConnectPlayer()
{
    PlayerView view;
    view.stepPlayed = [this](int step) { OnGuiThread([this, step] { ShowPlayedStep(step); }); };
    view.buttons = [this](bool playEnabled, bool stopEnabled) {
        OnGuiThread([this, playEnabled, stopEnabled] {
            Item(res::IDC_PLAY)->setEnabled(playEnabled);
            Item(res::IDC_STOP)->setEnabled(stopEnabled);
        });
    };
    view.patternsApplied = [this](int strumSelection, int pickSelection, const StepGrid& steps) {
        // The grid is captured as a copy, because the reference may no longer be valid when a
        // queued call runs.
        OnGuiThread([this, strumSelection, pickSelection, steps] {
            ShowPatterns(strumSelection, pickSelection);
            for (int step = 1; step <= 16; ++step)
                StepBox(step)->setChecked(steps[static_cast<std::size_t>(step - 1)]);
        });
    };
    view.showFields = [this] { OnGuiThread([this] { ShowFields(); }); };
    view.takeFields = [this] { TakeFields(); };
    view.prepareOutput = [this] { m_device.PrepareForUse(); };
    view.message = [](std::string_view text) { platform::MessageBox(std::string(text)); };
    m_player.SetPlayerView(std::move(view));
}

void CAudioControlPanel::OnGuiThread(std::function<void()> work)
{
    if (QThread::currentThread() == thread()) {
        work();
        return;
    }
    // The player has shown its state itself since, when its generation moved on.
    const std::uint64_t generation = m_player.Generation();
    // Work queued at generation 5 is dropped if the player is at 6 when the GUI thread gets to it,
    // so a late tick cannot overwrite newer state. Qt also discards calls still queued for a panel
    // that has been destroyed.
    QMetaObject::invokeMethod(
        this,
        [this, generation, work = std::move(work)] {
            if (generation == m_player.Generation())
                work();
        },
        Qt::QueuedConnection);
}

// Unlike OnGuiThread, this queues without comparing generations, so the line is still updated when
// the player's generation has moved on in the meantime.
void CAudioControlPanel::ShowTimerPriority(bool realTime)
{
    const QString text = realTime ? QString() : QString::fromUtf8(CPlayerTimer::kNoRealTimeText);
    if (QThread::currentThread() == thread())
        ShowStatus(text);
    else
        QMetaObject::invokeMethod(
            this, [this, text] { ShowStatus(text); }, Qt::QueuedConnection);
}

// The line goes below the panel's controls, which grows by its height while it shows.
void CAudioControlPanel::ShowStatus(const QString& text)
{
    // An empty text with no label yet means there is nothing to take away, so no label is made for
    // it.
    if (!HasWindow() || (m_status == nullptr && text.isEmpty()))
        return;
    if (m_status == nullptr) {
        m_status = new QLabel(this);
        m_status->setObjectName(QStringLiteral("timerStatus"));
        m_status->setWordWrap(true);
        // Taken once, before the panel first grows. Later heights are all computed from it, so
        // repeated warnings do not add up.
        m_heightWithoutStatus = height();
    }
    m_status->setText(text);
    if (text.isEmpty()) {
        m_status->hide();
        setFixedHeight(m_heightWithoutStatus);
        return;
    }
    // The rectangle only converts units: its x is the margin at either side and its height the
    // space below the line. A panel 200 high with a line of 15 and a space of 7 becomes 222 high.
    const QRect margins = DialogUnitsToPixels(7, 0, 0, 4);
    const int width = this->width() - 2 * margins.x();
    const int lineHeight = m_status->heightForWidth(width);
    m_status->setGeometry(margins.x(), m_heightWithoutStatus, width, lineHeight);
    m_status->show();
    setFixedHeight(m_heightWithoutStatus + lineHeight + margins.y() + margins.height());
}

// The step being played is marked by disabling its box. A number outside 1 to 16 leaves all boxes
// enabled.
void CAudioControlPanel::ShowPlayedStep(int step)
{
    for (int k = 1; k <= 16; ++k)
        StepBox(k)->setEnabled(k != step);
}

// Serves both directions. When showing, the tempo and bar length come from the field members,
// which may hold a song's value that the player refused; when saving, they start as the player's
// own values, so a refused entry hands the player back what it already has.
void CAudioControlPanel::DoDataExchange(platform::DataExchange& dx)
{
    int tempo = dx.Saving() ? m_player.Tempo() : m_tempoField;
    int barLength = dx.Saving() ? m_player.BarLength() : m_barLengthField;
    bool everyBar = m_player.EveryBar();
    dx.IntRange(res::IDC_TEMPO, tempo, kMinTempo, kMaxTempo);
    // Read straight after the range check, so that m_tempoField changes only when the tempo was
    // accepted.
    const bool tempoTaken = !dx.Failed();
    dx.Check(res::IDC_EVERY_BAR, everyBar);
    dx.Text(res::IDC_STRUM_PATTERN, m_strumName);
    dx.IntRange(res::IDC_BAR_LENGTH, barLength, kMinBarLength, kMaxBarLength);
    const bool barLengthTaken = !dx.Failed();
    // Showing must end here: the locals may hold a song's value outside the range, which is not
    // meant for the player.
    if (!dx.Saving())
        return;
    // A refused value was not taken: the player keeps its last valid one, and the field what it
    // showed.
    m_player.SetTempo(tempo);
    m_player.SetEveryBar(everyBar);
    m_player.SetBarLength(barLength);
    if (tempoTaken)
        m_tempoField = tempo;
    if (barLengthTaken)
        m_barLengthField = barLength;
}

// Only the player and the members change here; the controls follow at the next UpdateData(false),
// such as the one in ShowFields. Until then a save would still read the old texts.
void CAudioControlPanel::SetSongFields(int tempo, int barLength)
{
    m_player.SetTempo(tempo);
    m_player.SetBarLength(barLength);
    m_tempoField = tempo;
    m_barLengthField = barLength;
}

void CAudioControlPanel::ShowFields()
{
    if (!HasWindow())
        return;
    int strumSelection;
    int pickSelection;
    {
        // The lock covers only the copying. ShowPatterns takes it again itself, so the block ends
        // before that call.
        std::lock_guard lock(m_player.Lock());
        strumSelection = m_player.Patterns().StrumCombo().selection;
        pickSelection = m_player.Patterns().PickCombo().selection;
    }
    // Comes before UpdateData(false), because it refreshes m_strumName, which the exchange then
    // writes into the strum combo.
    ShowPatterns(strumSelection, pickSelection);
    UpdateData(false);
}

// The selections are passed in, so a report from the player shows the selection it was made with,
// while the items are read afresh here.
void CAudioControlPanel::ShowPatterns(int strumSelection, int pickSelection)
{
    ComboModel strum;
    ComboModel pick;
    {
        // Copying the models keeps the lock short: the widgets are filled after it is released.
        std::lock_guard lock(m_player.Lock());
        strum = m_player.Patterns().StrumCombo();
        pick = m_player.Patterns().PickCombo();
    }
    for (auto [combo, model, selection] :
         {std::tuple{StrumCombo(), &strum, strumSelection}, std::tuple{PickCombo(), &pick, pickSelection}}) {
        QStringList items;
        for (const std::string& item : model->items)
            items << QString::fromStdString(item);
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        // The list is rebuilt only when it differs from the player's. An entry that a Define
        // button added and the player's model lacks counts as a difference and disappears.
        if (shown != items) {
            combo->clear();
            combo->addItems(items);
        }
        combo->setCurrentIndex(selection);
    }
    // Keeps the member equal to what the combo shows, so the next UpdateData(false) does not put
    // back an older name.
    m_strumName = StrumCombo()->currentText();
}

// The grid counts from 0 and the boxes from 1, so box 16 shows element 15.
void CAudioControlPanel::ShowSteps()
{
    StepGrid steps;
    {
        std::lock_guard lock(m_player.Lock());
        steps = m_player.Patterns().Steps();
    }
    for (int step = 1; step <= 16; ++step)
        StepBox(step)->setChecked(steps[static_cast<std::size_t>(step - 1)]);
}

// Sets the two buttons and the player together; the player stores the opposite flag, picking.
void CAudioControlPanel::SetStrumming(bool strumming)
{
    m_strumming->setChecked(strumming);
    m_picking->setChecked(!strumming);
    m_player.SetPicking(!strumming);
}

// Brings a tempo change to a player that has been started. One that has not is left alone, so a
// change of tempo does not start the music.
void CAudioControlPanel::RestartIfStarted()
{
    if (m_player.Started()) {
        m_player.Stop();
        m_player.Play();
    }
}

// The typed tempo is taken first, so the step counts from it: 120 typed and a step of -1 gives
// 119. If the entry is refused, the step counts from the player's last valid tempo. Clamping makes
// a step at either limit change nothing.
void CAudioControlPanel::OnTempoStep(int delta)
{
    UpdateData(true);
    m_player.SetTempo(std::clamp(m_player.Tempo() + delta, kMinTempo, kMaxTempo));
    m_tempoField = m_player.Tempo();
    UpdateData(false);
    m_slider->setValue(m_player.Tempo());
    RestartIfStarted();
}

bool CAudioControlPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && watched == Item(res::IDC_TEMPO))
        OnTempoKillFocus();
    // The event is passed on, so the edit field still handles its own loss of focus.
    return platform::Dialog::eventFilter(watched, event);
}

void CAudioControlPanel::OnTempoKillFocus()
{
    // The refusal message takes the focus away once more: answer only the first loss.
    if (m_inKillFocus)
        return;
    m_inKillFocus = true;
    // The slider and the player follow only when UpdateData accepts the fields; after a refusal
    // both stay as they were.
    if (UpdateData(true)) {
        m_slider->setValue(m_player.Tempo());
        RestartIfStarted();
    }
    m_inKillFocus = false;
}

// The slider's value replaces whatever is in the tempo field. UpdateData(true) is not called
// first, as it would take the typed tempo instead. Nothing changes while the slider is dragged,
// only on release.
void CAudioControlPanel::OnSliderReleased()
{
    m_player.SetTempo(m_slider->value());
    m_tempoField = m_player.Tempo();
    UpdateData(false);
    RestartIfStarted();
}

// Choosing a pattern also switches to strumming. After applying it, the selection and the steps
// are read back from the player, so the panel shows what the player holds rather than what was
// clicked.
void CAudioControlPanel::OnStrumPatternChanged()
{
    SetStrumming(true);
    m_player.ApplyStrumPattern(StrumCombo()->currentText().toStdString());
    int selection;
    {
        std::lock_guard lock(m_player.Lock());
        selection = m_player.Patterns().StrumCombo().selection;
    }
    StrumCombo()->setCurrentIndex(selection);
    m_strumName = StrumCombo()->currentText();
    ShowSteps();
}

void CAudioControlPanel::OnPickPatternChanged()
{
    // Picking is switched on before the pattern is applied, so choosing a pattern also chooses the
    // mode.
    SetStrumming(false);
    m_player.ApplyPickPattern(PickCombo()->currentText().toStdString());
}

void CAudioControlPanel::OnInstrumentChanged()
{
    const int instrument = ItemAs<QComboBox>(res::IDC_INSTRUMENT)->currentIndex();
    // The device has to be ready before the program change is sent.
    m_device.PrepareForUse();
    m_player.SetInstrument(instrument);
    m_player.SendProgramChange(instrument);
    // One strum lets the new instrument be heard at once, but not on top of music that is playing.
    if (!m_player.Started() || m_player.Paused())
        m_player.Strum(kStrumVelocity);
}

// Without application services the text is dropped silently.
void CAudioControlPanel::Insert(const std::string& text)
{
    if (platform::IAppServices* services = platform::AppServices())
        services->InsertIntoActiveSong(text);
}

void CAudioControlPanel::OnDefineTempo()
{
    UpdateData(true);
    // The line is built before Reset, so nothing the reset does to the player's tempo can alter
    // what is written.
    const std::string line = TempoLine(m_player.Tempo());
    m_player.Reset(true);
    Insert(line);
}

void CAudioControlPanel::OnDefineBarLength()
{
    UpdateData(true);
    // Built before Reset for the same reason as the tempo line.
    const std::string line = ChordLengthLine(m_player.BarLength());
    m_player.Reset(true);
    Insert(line);
}

void CAudioControlPanel::OnDefineStrum()
{
    UpdateData(true);
    // One character per step: with boxes 1, 5, 9 and 13 checked the pattern is X///X///X///X///.
    // The boxes are read before Reset, during which the player may set them anew through the view.
    std::string pattern;
    for (int step = 1; step <= 16; ++step)
        pattern += StepBox(step)->isChecked() ? 'X' : '/';
    const QString name = StrumCombo()->currentText();
    const std::string line = StrumLine(name.toStdString(), pattern);
    StrumCombo()->addItem(name);
    m_player.Reset(true);
    Insert(line);
}

// Writes only a line that uses the pattern by name; the player is not reset and the combo gets no
// new entry.
void CAudioControlPanel::OnAddStrum()
{
    UpdateData(true);
    Insert(StrumUseLine(StrumCombo()->currentText().toStdString()));
}

void CAudioControlPanel::OnDefinePick()
{
    UpdateData(true);
    const std::string name = PickCombo()->currentText().toStdString();
    PickCombo()->addItem(QString::fromStdString(name));
    m_player.Reset(true);
    // One insertion, so the six lines stay in their order.
    std::string lines;
    // Rows count from 1 and the array from 0. The break goes in front of rows 2 to 6, so the loop
    // adds none after the last.
    for (int row = 1; row <= 6; ++row)
        lines += (row > 1 ? "\r\n" : "") +
                 PickLine(name, row, kDefinedPickRows[static_cast<std::size_t>(row - 1)]);
    Insert(lines);
}

void CAudioControlPanel::OnAddPick()
{
    UpdateData(true);
    Insert(PickUseLine(PickCombo()->currentText().toStdString()));
}

void CAudioControlPanel::OnOK()
{
    // Enter pauses a playing player (and resumes a paused one), then hides a valid panel.
    m_player.Stop();
    // A refused value keeps the panel open, although the player has already been paused or resumed
    // by then.
    if (UpdateData(true))
        EndDialog(platform::IDOK);
}

} // namespace fw
