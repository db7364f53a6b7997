#include "game/campaign/speech/SpokenLines.h"

#include "engine/core/math/Random.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {

struct SpokenLineSpan {
    int16_t first;
    int16_t count;
};

const char* const kStageTexts[] = {
    // Stage 0, believers
    "Thank the Fell Crystal!",
    "The Great Crystal will protect us!",
    "Only the believers will be saved!",
    // Stage 0, soldiers
    "They dare to attack the castle?!",
    "Let them come!",
    "No one has broken through these castle gates yet... let them try!",
    // Stage 0, townsfolk
    "We can push them back, can't we?!",
    "Please... save us, champion!",
    "I can hear them gathering in the distance...",
    // Stage 1, believers
    "I do not fear death, for the Fell Crystal will determine who deserves to live...",
    // Stage 1, soldiers
    "We crushed their first wave, let them send another!",
    "With you on our side, we can't lose!",
    // Stage 1, townsfolk
    "I can't imagine being stuck out there, cut off from the King's aid...",
    "Thank you for protecting us - we owe you our lives!",
    "It must've been a difficult journey, but you cannot imagine how thankful we are you're here!",
    // Stage 2, believers
    "I have no fear, for fear is a thing of the unfaithful...",
    // Stage 2, soldiers
    "The sun is setting but no one can sleep... how are we supposed to sleep with those things at our doorstep!?",
    // Stage 2, townsfolk
    "My family hasn't slept for weeks... people around here have barely said a word... will things ever get back to normal?",
    // Stage 3, believers
    "If you're a heretic, you deserve what's coming!",
    // Stage 3, soldiers
    "We must be smart about our enemies - I know we can push them back! As long as our allies keep coming to our aid, we will prevail...",
    // Stage 3, townsfolk
    "Where do all these foul beasts come from, anyway? Thank goodness for our allies, or else I'm not sure we'd be able to stop them!",
    // Stage 4, believers
    "Perhaps this scourge is punishment for the unbelievers...",
    // Stage 4, soldiers
    "Our ranged units won't be able to hit them firing out into the darkness... we must light the way with our Torchbearers!",
    // Stage 4, townsfolk
    "The night battles are perhaps the worst... you can only hear the cries of battle. In the morning, the field is stained in blood.",
    // Stage 5, believers
    "The commonfolk have brought the scourge upon us... they didn't have faith in the Fell Crystal and judgement has come!",
    // Stage 5, soldiers
    "An outpost has been built right near our castle - they are getting bolder, lord! We must take it down immediately before they can mount a larger attack!",
    // Stage 5, townsfolk
    "Is it true they're gathering right outside our walls - that they've built an outpost right next to us!?",
    // Stage 6, believers
    "I can feel the power coursing through my veins... has the great Fell Crystal chosen me!?",
    // Stage 6, soldiers
    "You are a hero... we've seen you on the battlefield. They say those like you were born with a link to the Fell Crystal, granting you power equal to a hundred times that of an ordinary man! Is it really true?",
    // Stage 6, townsfolk
    "Are the rumors true? They say those like you are special, able to draw power from the Fell Crystal. The Mages have this gift as well.",
    // Stage 7, believers
    "If more people were believers, we wouldn't be in this situation... Praise the Fell Crystal!",
    // Stage 7, soldiers
    "Do you ever worry about the strength granted from the Fell Crystal? You've heard the stories of those unable to harness its power, haven't you?",
    // Stage 7, townsfolk
    "They say there have been many who have been consumed by the power of the Fell Crystal. While it grants those lucky few power, those who cannot handle it are said to go mad.",
    // Stage 8, believers
    "Those who say they use the Fell Crystal for its power don't know the first thing about it... beware the liars!",
    // Stage 8, soldiers
    "The Mages are some of the oldest guardians of our people... they draw power from the Fell Crystal in order to push back the scourge. You can hear their screams sometimes late at night. It is said many sacrifice their lives for us.",
    // Stage 8, townsfolk
    "I've heard tales from the castle servants about the Mages. They draw their power from the Fell Crystal, summoning powerful magic to push back the undead hordes. Their numbers are said to be dwindling, as the toll from the process is often too much to bear!",
    // Stage 9, believers
    "The King has not been annointed by the Great Crystal - that is why he hides in darkness.",
    // Stage 9, soldiers
    "Have you seen the King since the war started? It's been weeks, and no one has heard from him.",
    // Stage 9, townsfolk
    "Some say the King hides underground... I wouldn't dare speak a word against him, but the people need him now!",
    // Stage 10, believers
    "Perhaps we need a new leader to push the scourge back... perhaps the Fell Crystal will finally choose our savior!?",
    // Stage 10, soldiers
    "With morele so low, we need the King now more than ever. They say he hides underground in his impenetrable bunker, while we continue to fight a losing battle out here!",
    // Stage 10, townsfolk
    "There are whispers about the King... about his cowardice. Who will lead us with the King nowhere to be seen?",
    // Stage 11, believers
    "Praise the Fell Crystal... lets its glory wash over us!",
    // Stage 11, soldiers
    "Supposedly this isn't the first time something like this has happened. The Scribe talks of an ancient Castle Kelmoor decades ago that fought against the undead. I don't know much about it though.",
    // Stage 11, townsfolk
    "They say the undead have been around for centuries. The only hope we have left are of the legends of Kelmoor, once said to have long ago destroyed the scourge.",
    // Stage 12, believers
    "I can't imagine a time without the Fell Crystals... what hope would we have!?",
    // Stage 12, soldiers
    "In the legends, the only reason Kelmoor survived was because of their great Emperor, said to be like a demi-god. Back then, they say you didn't need a Fell Crystal for magic.",
    // Stage 12, townsfolk
    "Have you heard the tales of the Emperor of Kelmoor? Even nearing death, he was able to push back and destroy the enemy!",
    // Stage 13, believers
    "Sometimes I wonder if we shouldn't just let them in... perhaps it is a test of faith?",
    // Stage 13, soldiers
    "We've been defending long enough - where is the enemy stronghold!? The Mages and scouts should have found it by now!",
    // Stage 13, townsfolk
    "I wonder how much longer we can just stand here and wait for them... shouldn't we be trying to attack their stronghold? Do they even have a stronghold!? Someone must be responsible for this, right?",
    // Stage 14, believers
    "Hail. Hail. Hail.",
    // Stage 14, soldiers
    "Only one scout came back, the rest reportedly dead. He was hysterical, mumbling about a giant robed creature in the North.",
    // Stage 14, townsfolk
    "The fear in that scout's eyes... the whole castle could hear his ramblings and screaming about the giant robed creature in the North... what does it all mean!?",
    // Stage 15, believers
    "Yes, I know the legend of Noter Kah. Many around here believe him to be a saint. One of the original disciples of the Fell Crystal!",
    // Stage 15, soldiers
    "I heard a story from the Scribe the other day, about a mage named Noter Kah. He lived centuries ago. Though magic was supposedly innate back then, Noter Kah was the first to discover a Fell Crystal... who knows what that kind of power could've done to a powerful mage like that if misused.",
    // Stage 15, townsfolk
    "Everyone seems to be talking about this Noter Kah mage today... supposedly an ancient wizard who found the first Fell Crystal. They say it was too much power for such a great wizard, causing him to go mad. They say his body was mutilated, but that he still lives to this day.",
    // Stage 16, believers
    "Do not let them speak ill of Noter Kah... he is a true believer!",
    // Stage 16, soldiers
    "Perhaps Noter Kah still walks today... I don't know. Legend has it that after absorbing the power of the first Fell Crystal shard, he wanted to find and destroy all others, aborbing their power for himself. But I don't know... its just a legend.",
    // Stage 16, townsfolk
    "Could Noter Kah be real? If he is as powerful as they say, perhaps he could be responsible for an attack like this... they do say after all that his one goal has been to absorb all of the remaining Fell Crystal shards! What do you think?",
    // Stage 17, believers
    "We don't worship Noter Kah - that is reserved only for the great Fell Crystal - but we do honor him as the first disciple.",
    // Stage 17, soldiers
    "No one knows if Noter Kah is real, but if he was, he was a terrible creature. Yet these fanatics praise him as if he were a saint. I respect the believers, but they go too far sometimes!",
    // Stage 17, townsfolk
    "Could it be possible that Noter Kah is alive today? With as much power as they say he obtained... it worries me to think about a being that powerful wandering around.",
    // Stage 18, believers
    "The King cowers because he was never ordained by the Fell Crystal... how can you be strong without faith?",
    // Stage 18, soldiers
    "The King wasn't always like this, you know. In his youth he was a great, courageous warrior! He inspired us throughout the years and we won many battles. Now in his old age, he has become a recluse.",
    // Stage 18, townsfolk
    "The King has disappeared when the people need him the most! They say he once was a great warrior, but I can't even imagine a time when that could be true. I know things are difficult with the enemy upon us, but his people need him now more than ever!",
    // Stage 19, believers
    "Blessed be those that are faithful, for they will inheret the glories of the Fell Crystal.",
    // Stage 19, soldiers
    "No one has seen the King for weeks, but some are saying he has gone mad. I've heard rumors of him screaming. Some even say he might be dead!",
    // Stage 19, townsfolk
    "Could the King really be going mad? He is the King after all... he is supposed to be strong for us! How can we respect a King that isn't even here!?",
    // Stage 20, believers
    "All the Fell Crystals are linked together by the same glorious power... and that power surges in all of us - if you pay attention to it.",
    // Stage 20, soldiers
    "It is said there were once hundreds of Fell Crystals scattered throughout the land. But with that much power always comes risk... many mages sought that power, and destroyed most of the Fell Crystals in the process. Now, there's just a few remaining.",
    // Stage 20, townsfolk
    "I heard there once were hundreds of Fell Crystals... they say they came from the sky, scattering across the lands. There's just a few remaining now... Supposedly powerful beings long ago destroyed most of them in order to absorb their power.",
    // Stage 21, believers
    "The Fell Crystal has perhaps lashed out and struck the King down for his wavering faith...",
    // Stage 21, soldiers
    "Its been so long, I don't even fear what I say about the King any longer... be honest, do you fight for him any longer? Or do you fight for the Fell Crystal and the people of this castle!?",
    // Stage 21, townsfolk
    "Its okay to admit you don't fight for the King... no one holds it against you. We are just glad you are here. The fact that you still fight means you believe there is still hope!",
    // Stage 22, believers
    "The Mages must be careful with the power they seek from the Fell Crystal...",
    // Stage 22, soldiers
    "I heard more screams from the Mage Tower last night... their minds and bodies are destroyed as they use their magic to locate the enemy stronghold. If we could just find it, we could attack them and end this!",
    // Stage 22, townsfolk
    "The only way to end this will be to attack the enemy at their stronghold! I heard our Mages tirelessly exhaust themselves trying to locate it... Will we have enough men by then to even mount an attack?",
    // Stage 23, believers
    "What one does with the Fell Crystal's power is never wrong - if it is allowed, then there must be a reason for it.",
    // Stage 23, soldiers
    "The Mages think there is another Fell Crystal to the North - that must be the source of the enemy's power!",
    // Stage 23, townsfolk
    "There must be a powerful magic user in the North if the rumors of a second Fell Crystal are true... who could be strong enough to summon this kind of dark magic?",
    // Stage 24, believers
    "Let the scourge come... they will cleanse this place... the Great Fell Crystal deems it so.",
    // Stage 24, soldiers
    "Did you feel that? It was almost like the earth rumbled before my feet! What do you think it could mean?",
    // Stage 24, townsfolk
    "Their attacks are just going to get stronger, aren't they?",
    // Stage 25, believers
    "Only fools put their faith in a mere mortal like the King... only the Fell Crystal can save us now.",
    // Stage 25, soldiers
    "Did you hear!? Last night the King left! He just left with his guard... does this mean its the end of us? Is all hope lost!?",
    // Stage 25, townsfolk
    "The King left - is he really gone!? He is supposed to lead us! We can't stay here any longer now, can we!?",
    // Stage 26, believers
    "Praise the Fell Crystal!",
    // Stage 26, soldiers
    "The King is a coward... I am no longer afraid to say it. He has left his people and his army here to die. But we won't die... we will fight on to the death! I still believe there is hope!",
    // Stage 26, townsfolk
    "This is the end, isn't it... with the King gone and all? Will the army still stay and fight to protect us?",
    // Stage 27, believers
    "Blasphemy! To ever damage any Fell Crystal is pure blasphemy!",
    // Stage 27, soldiers
    "Have you heard about the King! We have greatly misjudged him... he left to save us, not abandon us! They say he and his bodyguards made a secret attack on the enemy and their Fell Crystal, badly damaging it... but they have all been lost. Long live the King!",
    // Stage 27, townsfolk
    "Is it true? Did the King really mount an attack on the enemy's castle!? After all this time... the King really does still have the same courage he always had.",
    // Stage 28, believers
    "The Fell Crystal has punished the unbeliever...",
    "It shouldn't come as a surprise that the King has fallen, for he was a betrayer!",
    "The King has suffered a fate that was deserved!",
    // Stage 28, soldiers
    "I can't help but feel terrible about what I've said about the King in the past... he really was a good leader, and he died doing everything he could do to protect us.",
    "After all the rumors... the hiding... what else could we have thought about him?",
    "We will never forget the selfless act of our King... despite his frail body and failing mind he did what he could to protect and save us. That is a true warrior.",
    // Stage 28, townsfolk
    "The entire nation weeps for the King... he truly was a great man.",
    "All hail the King!",
    "The King's name and his deeds will never be forgotten!",
    // Stage 29, believers
    "Those who harm a Fell Crystal will be damned for all eternity...",
    "You fools... destroying a Fell Crystal... there will be no worse offense.",
    // Stage 29, soldiers
    "Now with their Fell Crystal damaged by the King, it is time to strike!",
    "With the damage the King did to them, the time to attack is now!",
    "We cannot wait any longer, we must attack them and finish what our King started!",
    // Stage 29, townsfolk
    "Could the war really be coming to an end? They say that these attacks have been the worst, perhaps out of desperation?",
    "Is it true what they're saying... that we have a chance to win this war?",
    "Are they really on the brink of defeat? I heard that the mage said this could be their final attack on our castle!",
    // Stage 30, believers
    "The Fell Crystal has spoken truth!",
    // Stage 30, soldiers
    "They keep coming! I thought the courage of the King would be enough to push them back... but they just keep coming!",
    // Stage 30, townsfolk
    "Are they really attacking again - will this ever end!?",
    // Stage 31, believers
    "There is no end to the suffering, for there is no end to our sin.",
    // Stage 31, soldiers
    "We must keep fighting... we will prevail! We must avenge our King's death and defeat these creatures once and for all! We owe him that much...",
    // Stage 31, townsfolk
    "I don't want to see the King's deeds be in vain... I just hope we can finally finish these foul creatures.",
    // Stage 32, believers
    "Man is weak without the Fell Crystal in their hearts. They will be punished for it.",
    // Stage 32, soldiers
    "Do you remember the history books? Perhaps this is punishment for all that mankind has done. They say once, long ago, we were a harmonious race... but before our King we were in turmoil. He united us...",
    // Stage 32, townsfolk
    "I remember them teaching us about the great Emperor and Kelmoor... I don't know if I believe it, but perhaps we can learn something from the legends?",
    // Stage 33, believers
    "The Dwarfs... do they know anything about the Fell Crystal?",
    // Stage 33, soldiers
    "Thank the Fell Crystal for our allies... I'm still surprised to be fighting alongside some of the other races. It is said that only one of the Dwarf Kings pledged to fight with us.",
    // Stage 33, townsfolk
    "I still don't like Dwarfs, but they are formidable allies. I am thankful that one of their kings had the courage to fight with us against this dark scourge!",
    // Stage 34, believers
    "Let the scourge come... they will cleanse this place... the Great Fell Crystal deems it so.",
    // Stage 34, soldiers
    "The scouts say that their attacks are growing more desperate - we must strike them at their heart once we are able!",
    // Stage 34, townsfolk
    "Is there once again hope? Oh Fell Crystal, I pray to you now for hope!",
    // Stage 35, believers
    "Your steel weapons are finite... but the Fell Crystal is forever.",
    // Stage 35, soldiers
    "The more they attack us, the more casualties we have, and the more bodies they have to reanimate for their armies. I don't know what I'd do if I were to see one of my brothers' rotting corpse attacking me...",
    // Stage 35, townsfolk
    "There's not many of us left... how much longer can we last?",
    // Stage 36, believers
    "The Dwarfs look at the Fell Crystal as an earthly object... oh how they are wrong. They will discover the truth soon enough.",
    // Stage 36, soldiers
    "Dwarfs... they are stubborn bastards for sure, but they are formidable warriors. I have mixed feelings when fighting beside them. I do respect the Dwarf King Karak though, the only Dwarf Lord to put aside his differences and fight with us.",
    // Stage 36, townsfolk
    "I've never spoken to a Dwarf before... can they do anything other than fight?",
    // Stage 37, believers
    "Man is weak without the Fell Crystal in their hearts. They will be punished for it.",
    // Stage 37, soldiers
    "As if the undead weren't bad enough, those filthy greenskins will ally with anyone that promises them the chance to fight. I've heard of peaceful clans far in the South, but after fighting them as much as we have, I can't say I can believe that.",
    // Stage 37, townsfolk
    "I remember reading about all the different types of Orcs and Goblins... sometimes I get an urge to peak out and see them on the battlefield.",
    // Stage 38, believers
    "Waiting here will do nothing if we don't put our faith in the Fell Crystal!",
    // Stage 38, soldiers
    "As long as we can keep fighting, we will survive! We have enough food and water to last at least a few more winters... but these are the undead we are talking about - perhaps they will fight us for years more until we simply lose hope.",
    // Stage 38, townsfolk
    "How much longer can we survive here? Our farm villages are all but destroyed, and we have no way of getting more food...",
    // Stage 39, believers
    "Those who harm a Fell Crystal will be damned for all eternity...",
    "You fools... destroying a Fell Crystal... there will be no worse offense.",
    // Stage 39, soldiers
    "When the time is right, we will strike - are you ready, brother!?",
    // Stage 39, townsfolk
    "I wish you luck...",
    // Stage 40, believers
    "The Fell Crystal will determine the victor of this war!",
    // Stage 40, soldiers
    "There is only war now... its all I've known. There was a time when I dreamed of having a family, but that is a time I can't even remember any more.",
    // Stage 40, townsfolk
    "I... I've almost given up hope...",
    // Stage 41, believers
    "Beware of false prophets... this Jorgana is likely one of them.",
    // Stage 41, soldiers
    "Have you heard of Jorgana? They say she is a mage more powerful than all the others... what I wouldn't give to have someone that powerful fight beside us!",
    // Stage 41, townsfolk
    "Maybe we still have hope with Jorgana on our side - its been a while since we've had something to be hopeful about!",
    // Stage 42, believers
    "Man is weak without the Fell Crystal in their hearts. They will be punished for it.",
    // Stage 42, soldiers
    "They say Jorgana and the mages cannot fight with us, as they are locked in a never ending battle to repel the enemy hordes... its hard to believe that their attacks could be even stronger than they are!",
    // Stage 42, townsfolk
    "Can you imagine what their attacks would be like if we didn't have Jorgana and the mages defending us?",
    // Stage 43, believers
    "They always like to say people have lost their way when they give themselves to the Fell Crystal... it is not darkness - it is salvation!",
    // Stage 43, soldiers
    "These are dark times... many have attempted to take the throne since the King's death. Tore, have you heard of him? A dark mage lost to the power of the Fell Crystal.",
    // Stage 43, townsfolk
    "I heard the mage Tore was a vile man - and he almost succeeded in taking control of Rizavad! Can you imagine what would've happened to us had that happened?",
    // Stage 44, believers
    "Beware the false prophet Jorgana - we will all burn if we don't stop her!",
    // Stage 44, soldiers
    "Jorgana was the one who stopped Tore - and they say Tore was very powerful after giving himself completely to the dark magics!",
    // Stage 44, townsfolk
    "Thank goodness for the power of Jorgana - she will lead us to victory!",
    // Stage 45, believers
    "Those who are not ready for the Fell Crystal's power, will surely perish.",
    // Stage 45, soldiers
    "The more they attack us, the less we are able to defend. Every day we hear the mage's agony from their tower as they perish trying to hold off the enemy hordes... how much longer can we last like this?",
    // Stage 45, townsfolk
    "What will happen when all of our mages die?",
    // Stage 46, believers
    "Those who cannot handle the truth, will die.",
    // Stage 46, soldiers
    "Did you feel that!? It felt like an earthquake, but I could feel it was something else, something dark. I heard screaming from the mage's tower.",
    // Stage 46, townsfolk
    "What was that!? It sounded like something happened in the mage tower...",
    // Stage 47, believers
    "Man is weak without the Fell Crystal in their hearts. They will be punished for it.",
    // Stage 47, soldiers
    "They say that the enemy has its own sorcerers, battling our mages in another dimension... I don't understand that kind of thing. For me, I understand my steel blade.",
    // Stage 47, townsfolk
    "Is it true the enemy has its own necromancers and magic users battling ours? Is Jorgana strong enough to fight through them?",
    // Stage 48, believers
    "Waiting here will do nothing if we don't put our faith in the Fell Crystal!",
    // Stage 48, soldiers
    "It is getting to a point where one side will fall, once and for all.",
    // Stage 48, townsfolk
    "We all sense it... it won't be much longer now until one side is victorious. All we can do now is pray.",
    // Stage 49, believers
    "Those who harm a Fell Crystal will be damned for all eternity...",
    "You fools... destroying a Fell Crystal... there will be no worse offense.",
    // Stage 49, soldiers
    "Have you heard the whispers!? Its Jorgana... they say she is more powerful than any mage before her. How she has grown in strength in just a few short months! They even say that she resembles the great Emperor in the legends!",
    // Stage 49, townsfolk
    "With Jorgana we have hope! If she is really as strong as they say, we will surely win this war!",
    // Final stage, believers
    "Give up your soul to the Fell Crystal, and you will be rewarded for eternity!",
    "The Fell Crystal will punish those who have defiled it!",
    "People are rejoicing, but for what?! The broken Fell Crystal will come back to haunt us all...",
    // Final stage, soldiers
    "There isn't yet peace, but I know we can push back what remains of their shambling armies...",
    "Their army is in shambles, victory is ours!",
    "With Noter Kah and their Fell Crystal destroyed, we don't have much left to fear!",
    // Final stage, townsfolk
    "I got my first night of rest in weeks... I know its not over, but things are different now.",
    "Thank you for what you've done... truly, thank you.",
    "Everyone is rejoicing, but my family is lost... I'm not sure I wouldn't rather be dead and with them.",
};

const SpokenLineSpan kStageCells[kSpeechStageCount][kSpeakerGroupCount] = {
    {{0, 3}, {3, 3}, {6, 3}},
    {{9, 1}, {10, 2}, {12, 3}},
    {{15, 1}, {16, 1}, {17, 1}},
    {{18, 1}, {19, 1}, {20, 1}},
    {{21, 1}, {22, 1}, {23, 1}},
    {{24, 1}, {25, 1}, {26, 1}},
    {{27, 1}, {28, 1}, {29, 1}},
    {{30, 1}, {31, 1}, {32, 1}},
    {{33, 1}, {34, 1}, {35, 1}},
    {{36, 1}, {37, 1}, {38, 1}},
    {{39, 1}, {40, 1}, {41, 1}},
    {{42, 1}, {43, 1}, {44, 1}},
    {{45, 1}, {46, 1}, {47, 1}},
    {{48, 1}, {49, 1}, {50, 1}},
    {{51, 1}, {52, 1}, {53, 1}},
    {{54, 1}, {55, 1}, {56, 1}},
    {{57, 1}, {58, 1}, {59, 1}},
    {{60, 1}, {61, 1}, {62, 1}},
    {{63, 1}, {64, 1}, {65, 1}},
    {{66, 1}, {67, 1}, {68, 1}},
    {{69, 1}, {70, 1}, {71, 1}},
    {{72, 1}, {73, 1}, {74, 1}},
    {{75, 1}, {76, 1}, {77, 1}},
    {{78, 1}, {79, 1}, {80, 1}},
    {{81, 1}, {82, 1}, {83, 1}},
    {{84, 1}, {85, 1}, {86, 1}},
    {{87, 1}, {88, 1}, {89, 1}},
    {{90, 1}, {91, 1}, {92, 1}},
    {{93, 3}, {96, 3}, {99, 3}},
    {{102, 2}, {104, 3}, {107, 3}},
    {{110, 1}, {111, 1}, {112, 1}},
    {{113, 1}, {114, 1}, {115, 1}},
    {{116, 1}, {117, 1}, {118, 1}},
    {{119, 1}, {120, 1}, {121, 1}},
    {{122, 1}, {123, 1}, {124, 1}},
    {{125, 1}, {126, 1}, {127, 1}},
    {{128, 1}, {129, 1}, {130, 1}},
    {{131, 1}, {132, 1}, {133, 1}},
    {{134, 1}, {135, 1}, {136, 1}},
    {{137, 2}, {139, 1}, {140, 1}},
    {{141, 1}, {142, 1}, {143, 1}},
    {{144, 1}, {145, 1}, {146, 1}},
    {{147, 1}, {148, 1}, {149, 1}},
    {{150, 1}, {151, 1}, {152, 1}},
    {{153, 1}, {154, 1}, {155, 1}},
    {{156, 1}, {157, 1}, {158, 1}},
    {{159, 1}, {160, 1}, {161, 1}},
    {{162, 1}, {163, 1}, {164, 1}},
    {{165, 1}, {166, 1}, {167, 1}},
    {{168, 2}, {170, 1}, {171, 1}},
    {{172, 3}, {175, 3}, {178, 3}},
};

const char* const kVillagersUnderAttack[] = {
    "Please, save us!",
    "Why would the great Fell Crystal allow this to happen to us!?",
    "You'll save us, won't you?",
    "Can you really stop them this time?",
    "Are they coming again - so soon?",
    "I wish I could do something to help...",
    "They're coming!",
    "I can hear their drums... protect us great Fell Crystal!",
    "They're almost upon us!",
};
const char* const kVillagersAtPeace[] = {
    "Sometimes I wonder if a life like this is even worth living anymore...",
    "I'm grateful for what you've done...",
    "Thank you for saving us!",
    "Bless the Fell Crystal, we're spared!",
    "Many fled before they came. There's not many of us left...",
    "There's so few of us now... but, we'll survive.",
    "Do you know my brother? He's a soldier defending the castle... I hope he's okay!",
    "My son... have you seen my son?",
    "I wonder what it must be like to stay inside the castle - they must not fear anything!",
    "Bless the King, he hasn't forgotten about his people!",
    "Hmph - it's about time.",
    "It's only a matter of time until they attack again, isn't it?",
};
const char* const kSoldiersUnderAttack[] = {
    "The enemies are just outside!",
    "Here they come!",
    "We're ready for them!",
    "May the Fell Crystal protect us!",
    "For the King, let them come!",
};
const char* const kSoldiersAtPeace[] = {
    "Peace and quiet. Hopefully it'll stay this way...",
    "All clear.",
    "Our weapons are at the ready...",
    "Sometimes I wonder what we're even doing out here, away from the castle.",
    "Why are we wasting our resources here?",
    "I feel sorry for the people out here, don't you?",
    "We must defend these lands, or what else do we have left?",
    "We'll be there beside you when the time comes!",
};
const char* const kCaptainUnderAttack[] = {
    "The enemies are just outside - say the word and I'll have the men ready!",
    "Here they come - on your word we'll attack!",
};
const char* const kCaptainAtPeace[] = {
    "No enemies in sight, everything is secure here.",
    "All clear.",
};

constexpr int32_t kSpeechOutpostLandKind = 2;
// The record keeps a list's said lines as bits.
constexpr int32_t kMaxSpokenListSize = 32;

template <size_t N>
constexpr SpokenLineList spokenListOf(const char* const (&texts)[N]) {
    static_assert(N <= kMaxSpokenListSize);
    return {texts, static_cast<int32_t>(N)};
}

std::map<int32_t, uint32_t>& spokenRecord() {
    static auto* lines = new std::map<int32_t, uint32_t>();
    return *lines;
}

SpokenLineList spokenCandidates(int32_t kind) {
    IGameState& state = gameState();
    if (state.currentLandKind() == kSpeechOutpostLandKind) return outpostSpokenLines(kind, state.currentLandUnderAttack());
    return stageSpokenLines(currentSpeechStage(), speakerGroup(kind));
}

}  // namespace

SpokenLineList stageSpokenLines(int32_t stage, int32_t group) {
    if (stage < 0 || stage >= kSpeechStageCount || group < 0 || group >= kSpeakerGroupCount) return {};
    const SpokenLineSpan span = kStageCells[stage][group];
    return {kStageTexts + span.first, span.count};
}

SpokenLineList outpostSpokenLines(int32_t kind, bool underAttack) {
    switch (kind) {
    case kOutpostVillagerSpeech:
        return underAttack ? spokenListOf(kVillagersUnderAttack) : spokenListOf(kVillagersAtPeace);
    case kSoldierSpeech:
        return underAttack ? spokenListOf(kSoldiersUnderAttack) : spokenListOf(kSoldiersAtPeace);
    case kOutpostCaptainSpeech:
        return underAttack ? spokenListOf(kCaptainUnderAttack) : spokenListOf(kCaptainAtPeace);
    default:
        return {};
    }
}

int32_t speakerGroup(int32_t kind) {
    if (kind == kBelieverSpeech) return kBelieverGroup;
    if (kind == kSoldierSpeech) return kSoldierGroup;
    return kTownsfolkGroup;
}

int32_t currentSpeechStage() {
    IGameState& state = gameState();
    const int32_t index = state.profileInt("mainMissionIndex");
    if (index < 0 || index >= kFinalSpeechStage || state.isCurrentMissionEndless()) return kFinalSpeechStage;
    return index;
}

std::string pickSpokenLine(int32_t kind) {
    const SpokenLineList list = spokenCandidates(kind);
    if (list.count == 0) return {};
    std::map<int32_t, uint32_t>& said = spokenRecord();
    auto entry = said.find(kind);
    const uint32_t all = list.count == kMaxSpokenListSize ? ~0u : (1u << list.count) - 1u;
    const uint32_t remaining = entry == said.end() ? 0u : all & ~entry->second;
    int32_t index = 0;
    if (remaining != 0) {
        int32_t r = localRandomInt(0, __builtin_popcount(remaining) - 1);
        while (!(remaining & (1u << index)) || r-- > 0) ++index;
    } else {
        // Nothing said yet, or everything: any line.
        index = localRandomInt(0, list.count - 1);
    }
    if (entry == said.end()) entry = said.emplace(kind, 0u).first;
    entry->second |= 1u << index;
    return list.texts[index];
}

std::vector<std::string> buildSpokenLines(int32_t kind) {
    const SpokenLineList list = stageSpokenLines(currentSpeechStage(), speakerGroup(kind));
    return std::vector<std::string>(list.texts, list.texts + list.count);
}

void clearSpokenLines() { spokenRecord().clear(); }

const std::map<int32_t, uint32_t>& spokenLineRecord() { return spokenRecord(); }

}  // namespace keld
