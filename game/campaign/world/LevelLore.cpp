#include "game/campaign/world/LevelLore.h"

#include <iterator>

namespace keld {

namespace {

// Waves 0 to 49 by id.
constexpr const char* kWaveLore[] = {
    // 0
    "The tendrils of dark magic have reached far. At first it's not many, but there will be more.",
    "They came back at dawn, a few more than yesterday. Whatever drives them has learned where our gate stands.",
    "The sun sinks behind the hills and the dead walk out of the long shadows. Keep the torches close.",
    "Scouts report fresh tracks in every valley around the castle. The darkness is gathering its strength.",
    "Rain beats on the walls through a moonless night. Listen for footsteps under the thunder.",
    // 5
    "The enemy has raised a castle of its own within sight of our walls. Hold the gate, then march out and tear "
    "it down.",
    "Something moves along the eastern ridge. The dark host has found another way to the walls.",
    "A cold rain falls at dusk as they climb the western slope. Do not let the mud slow the archers.",
    "Lightning shows the towers of the enemy's castle on the plain. Break its crystal before the storm breaks "
    "us.",
    "The fields are quiet, and that is the worst sign of all. They are coming in greater numbers.",
    // 10
    "The west wall has stood for a hundred years. Today it learns what dark magic can do.",
    "No moon, no stars, only the sound of marching from the east. Light every brazier on the walls.",
    "Grey rain hangs over the castle like a curtain. The enemy hides in it.",
    "The villagers have fled behind our walls. From the west the dead come to collect them.",
    "At dusk the dark host builds a castle on the old battlefield. Defend our walls and then storm theirs.",
    // 15
    "A storm rolls in from the east and the night hides what it carries. Stand firm.",
    "The rain turns the moat to a swamp. They wade through it without fear, for they feel none.",
    "The sorcerers behind the horde grow bolder. Each wave is stronger than the last.",
    "They come from the west under a sky of lead, dragging engines of war through the rain.",
    "A bright morning, and still the enemy marches. Even daylight no longer frightens them.",
    // 20
    "Their castle rises again in the red light of evening. Drive them from our gate and bring its walls down.",
    "Thunder shakes the eastern towers. The storm and the horde arrive together.",
    "Our smiths work day and night and our walls are patched with every stone we have. It will have to be "
    "enough.",
    "The rain will not stop and neither will they. The main gate groans under the assault.",
    "In the dark of night the enemy creeps along the western wall. Every shadow may hide a blade.",
    // 25
    "Dusk falls early in these dark days. The dead walk in the half light, and they walk in thousands.",
    "Rain lashes the eastern side of the castle. The dark host tests every stone for weakness.",
    "The captains speak of a cult that feeds the magic. Until it is found, the waves will keep coming.",
    "A storm gathers over the enemy's new castle, the strongest yet. Hold our ground, then break theirs.",
    "Low clouds cover the sky and the horn sounds from the watchtower. They are here again.",
    // 30
    "The enemy sends its beasts first now, to break our lines before the soldiers follow.",
    "Dusk and rain together on the western wall. The archers can barely see their targets.",
    "The evening light is the colour of old blood. The dark host has learned to fight at this hour.",
    "The sky is clear, but the air smells of ash. Something terrible marches with them today.",
    "The storm has not let up in three days. Neither has the enemy.",
    // 35
    "Word has come from the lands beyond: we are the last castle standing. We must not fall.",
    "Twilight brings them, as it always does. The walls are scarred, but the banners still fly.",
    "Under the thunder the horde drags up war engines older than the castle itself. Hold the walls.",
    "The eastern fields are black with marching feet. Sound the horn and man the walls.",
    "The west gate was rebuilt last night. The horde has come to break it again.",
    // 40
    "In the rain the enemy's castle looms larger than ever. Defend our gate, then burn it to the ground.",
    "A night without end falls over the western wall. The dead do not need light to find us.",
    "At dusk the sorcerers' chanting carries over the hills. Their magic grows stronger every day.",
    "The castle is tired, but it is not beaten. One more wave, and then another.",
    "A great storm rolls in from the east with the horde at its heels. This will be a hard day.",
    // 45
    "The sun rises on a field of broken weapons. By noon the enemy will be back to add to it.",
    "Lightning strikes the watchtower as the horde charges. The storm fights on their side.",
    "From the west the enemy marches out of its mightiest castle yet. Hold the walls, then end it.",
    "The end is near, one way or the other. Every soldier who can hold a spear stands on the walls.",
    "The darkest night of all, and the dark host throws everything it has left at us. Survive until dawn.",
};
static_assert(std::size(kWaveLore) == 50);

constexpr const char* kEnemyKeepLore =
    "The source of the dark magic lies behind the walls of Scarwood Keep. Lay siege to it, break its crystal and "
    "end the invasion for good.";
constexpr const char* kEndlessLore =
    "The keep has fallen, but the darkness never truly dies. Hold the castle against wave after wave for as long "
    "as you can.";

}  // namespace

const char* levelLore(int32_t levelId) {
    if (levelId >= 0 && levelId < int32_t(std::size(kWaveLore))) return kWaveLore[levelId];
    if (levelId == 100) return kEnemyKeepLore;
    if (levelId == 400) return kEndlessLore;
    return nullptr;
}

}  // namespace keld
