// Reading a page of 200 components, of every class a page file may name, into a page window;
// against the reference of making the same components and parents without a stream.

#include "bench/BenchRatios.h"
#include "pageplayer/core/Output.h"
#include "pageplayer/core/PageReader.h"
#include "pageplayer/core/PageText.h"
#include "pageplayer/toolkit/ClassRegistry.h"
#include "pageplayer/toolkit/Controls.h"
#include "pageplayer/toolkit/TypInfo.h"

#include <string>
#include <vector>

namespace {

// Both benchmarks make this many components, and the per-component counters divide by it, so the
// two stay comparable.
constexpr int Components = 200;

// The component classes of the registry, in a fixed order.
std::vector<const QMetaObject*> ComponentClasses() {
    std::vector<const QMetaObject*> classes;
    // Registered classes without a Create function are left out, since the reference benchmark
    // calls Create on each class returned here.
    for (const QMetaObject* cls : ClassRegistry().Classes())
        if (ClassRegistry().Find(cls->className())->Create)
            classes.push_back(cls);
    return classes;
}

// The text of the page: each component sets what its class publishes of a typical page's
// properties.
std::string PageText() {
    auto classes = ComponentClasses();
    std::string text = "object Page: TOutputForm\n  Caption = 'Страница'\n  Font.Style = [fsBold]\n";
    for (int i = 0; i < Components; ++i) {
        // Classes are dealt out in turn by index. The reference benchmark uses the same rule, so
        // component i has the same class on both sides; changing one means changing the other.
        const QMetaObject* cls = classes[size_t(i) % classes.size()];
        const TTypeData& type = GetTypeData(cls);
        text += "  object C" + std::to_string(i) + ": " + cls->className() + "\n";
        // Left stands for the whole group: a class that publishes it also gets Top, Width and
        // Height. With 200 components, Left runs from 8 to 207.
        if (type.Find("Left")) {
            text += "    Left = " + std::to_string(8 + i % 500) + "\n    Top = " + std::to_string(i) + "\n";
            text += "    Width = 120\n    Height = 33\n";
        }
        if (type.Find("Caption"))
            text += "    Caption = 'Кнопка " + std::to_string(i) + "'\n";
        if (type.Find("Font"))
            text += "    Font.Charset = RUSSIAN_CHARSET\n    Font.Height = -16\n    Font.Name = 'Times New Roman'\n"
                    "    Font.Style = [fsBold, fsItalic]\n    ParentFont = False\n";
        if (type.Find("Lines"))
            text += "    Lines.Strings = (\n      'первая строка'\n      'вторая строка')\n";
        if (type.Find("OnMouseDown"))
            text += "    OnMouseDown = FormMouseDown\n";
        if (type.Find("NumPage"))
            text += "    NumPage = 2\n";
        if (type.Find("MusicName"))
            text += "    MusicName = 'click.wav'\n";
        text += "  end\n";
    }
    return text + "end\n";
}

// Compiled once, on first use. The classes must be registered before PageText runs, because it
// builds the page from the registry.
const std::string& PageFile() {
    static const std::string file = [] {
        RegisterPlayerClasses();
        return CompilePageText(PageText());
    }();
    return file;
}

void BM_ReadPage200(benchmark::State& state) {
    const std::string& file = PageFile();
    {
        // An untimed trial read checks that all 200 components arrive, so a page that stops early
        // is reported as an error instead of being timed as a fast one.
        TOutputForm window(nullptr);
        ReadPageBytes(file, &window);
        if (window.ComponentCount() != Components)
            state.SkipWithError("the page did not read whole");
    }
    for (auto _ : state) {
        // The window is made and destroyed inside the timed loop, here and in the reference, so
        // its cost falls on both sides of the ratio.
        TOutputForm window(nullptr);
        ReadPageBytes(file, &window);
        benchmark::DoNotOptimize(window.ComponentCount());
    }
    // The inverted rate yields time per component: an iteration of 1 ms shows as 5 microseconds.
    state.counters["per_component"] =
        benchmark::Counter(Components, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadPage200)->Unit(benchmark::kMicrosecond);

// The same components made and placed without a stream: what any page costs at least.
void BM_MakeComponents200(benchmark::State& state) {
    // Called for its side effect of registering the classes, which this benchmark needs when a
    // filter runs it alone.
    PageFile();
    auto classes = ComponentClasses();
    for (auto _ : state) {
        TOutputForm window(nullptr);
        for (int i = 0; i < Components; ++i) {
            const QMetaObject* cls = classes[size_t(i) % classes.size()];
            TComponent* component = ClassRegistry().Find(cls->className())->Create(&window);
            component->SetParentComponent(&window);
            // The names match those in the page text, C0 to C199, so naming costs the same kind of
            // work on both sides.
            component->SetName(QByteArray("C") + QByteArray::number(i));
        }
        benchmark::DoNotOptimize(window.ComponentCount());
    }
    state.counters["per_component"] =
        benchmark::Counter(Components, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MakeComponents200)->Unit(benchmark::kMicrosecond);

} // namespace

// Reading the page may take up to four times as long as making the bare components.
int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, {{"BM_ReadPage200", "BM_MakeComponents200", 4.0}});
}
