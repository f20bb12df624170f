/* Every text the daemon prints, by what it reports. The lines are printed through report.h. */
#ifndef KESA_MESSAGES_H
#define KESA_MESSAGES_H

namespace kesa::text {

/* Start-up failures, printed as "kesad: ERROR: message (detail)". */
inline constexpr const char *kOutOfMemory = "Unknown(OOM?)";
inline constexpr const char *kFailedToDaemonize = "Failed to daemonize";
inline constexpr const char *kNoObject = "Failed to create one Value instance.";
inline constexpr const char *kNoMainLoop = "Couldn't create GMainLoop";
inline constexpr const char *kNoSystemBus = "Couldn't connect to the System bus";
inline constexpr const char *kNoBusProxy = "Failed to get a proxy for D-Bus";
inline constexpr const char *kProxyNotMade = "Unknown(dbus_g_proxy_new_for_name)";
inline constexpr const char *kRequestNameFailed = "D-Bus.RequestName RPC failed";
inline constexpr const char *kNotPrimaryOwner = "Failed to get the primary well-known name.";
inline constexpr const char *kNotPrimaryOwnerDetail = "RequestName result != 1";
inline constexpr const char *kNoProxy = "Couldn't create the proxy object";
inline constexpr const char *kReleaseNameFailed = "D-Bus.ReleaseName RPC failed";
inline constexpr const char *kNoIntrospectionReply = "Couldn't install the Introspect reply";
inline constexpr const char *kNoArgumentScreen = "Couldn't install the argument screen";
inline constexpr const char *kNoAuthorizationCheck = "Couldn't install the authorization check";
inline constexpr const char *kStateFolderNotAbsolute = "STATE_DIRECTORY is not an absolute path";
inline constexpr const char *kNamedNodeUnusable = "KESAD_RADIO_NODE names no usable FM modulator";
inline constexpr const char *kProfileMissing =
    "This kesad is built without the platform profile it needs";
inline constexpr const char *kNoTransmitter = "No FM transmitter found";
inline constexpr const char *kNoModulatorNode = "no /dev/radioN has a modulator";
/* Details of kNamedNodeUnusable, after the node's path. */
inline constexpr const char *kNoModulatorCapability = "no modulator in its capabilities";
inline constexpr const char *kCapabilitiesNotRead = "capabilities cannot be read";

/* Faults of the configuration file, printed as "kesad: ERROR: file:line: fault". */
inline constexpr const char *kUnknownGroup = "unknown group [%s]";
inline constexpr const char *kUnknownKey = "unknown key \"%s\" in group [%s]";
inline constexpr const char *kEmptyValue =
    "%s has an empty value (leave the key out for its default)";
inline constexpr const char *kBadProfile = "profile \"%s\" is neither handset nor mainline";
inline constexpr const char *kProfileNotBuilt =
    "profile \"%s\" is not built into this kesad (build option %s)";
inline constexpr const char *kBadRegion =
    "region \"%s\" has no band plan (europe, americas, or a code from 2 to 5)";
inline constexpr const char *kBadPowerLevel =
    "%s \"%s\" is not a whole number from 0 to 2147483647";
inline constexpr const char *kBadSoundCard = "card \"%s\" is neither a card number from 0 to 31 "
                                             "nor a card id (up to 15 letters, digits, _ or -)";
inline constexpr const char *kBadAudioSource =
    "audio-source \"%s\" is neither kernel nor audio-server";
inline constexpr const char *kBadControlName =
    "%s \"%s\" is longer than 43 bytes, the longest name a sound card control can have";

/* Platform queries that failed, printed as errors with an empty detail. */
inline constexpr const char *kNoHeadphoneState = "Unable to get headphone connector state";
inline constexpr const char *kNoDeviceState = "Unable to get device state";

/* The services of a current distribution, followed on the system bus: missing or gone (the
 * detail names the service), or failing to answer (the detail is the reason). */
inline constexpr const char *kNoPowerService = "No power service: taking no charger";
inline constexpr const char *kNoChargerState = "Unable to get charger state";
inline constexpr const char *kNoModemService = "No modem service: taking no call";
inline constexpr const char *kNoCallState = "Unable to get call state";

/* polkit could not be asked whether a caller may change the transmitter, or did not answer:
 * the change is refused; the detail is the reason. */
inline constexpr const char *kAuthorizationNotChecked =
    "Unable to check the caller's authorization with polkit, the change is refused";

/* A reply that could not be queued for sending. */
inline constexpr const char *kReplyNotSent = "Couldn't send the reply to a Set";

/* Warnings. */
inline constexpr const char *kNoRegionSettings = "Unable to get stored kesa settings";
inline constexpr const char *kPowerFileNotOpened = "kesad Could not open kesa power level file: %s";
inline constexpr const char *kPowerNotSet = "kesad Could not set FM tx power level: %s";
inline constexpr const char *kInvalidStandard = "KESA: Invalid standard\n";
inline constexpr const char *kCalibrationNotRead = "BLOX: failed to read kesa_pwl from blox\n";
inline constexpr const char *kAudioServerRefused = "Failed to connect pa server: %s";
inline constexpr const char *kModulatorControlLacking =
    "kesad The FM modulator has no %s control; it is skipped";
inline constexpr const char *kRangeOutsideTheBand =
    "kesad The FM modulator can tune no frequency of the region's band %u-%u kHz";
inline constexpr const char *kFrequencyClamped =
    "kesad The FM modulator tuned to %u instead of %u (its units)";

/* Settings store failures, followed by the store's reason. */
inline constexpr const char *kSettingsNotLoaded = "Could not load kesa settings";
inline constexpr const char *kFrequencyNotStored = "Could not set kesa settings";
inline constexpr const char *kEnabledNotStored = "Could not save kesa settings";
inline constexpr const char *kSettingsNotWrittenOut = "Could not write out kesa settings";

/* The state file of the mainline profile (printed as lines of their own). */
inline constexpr const char *kStateFileMissing =
    "No state file %s: the frequency, the on/off choice and the RDS texts start from their "
    "defaults";
inline constexpr const char *kStateFileDamaged =
    "State file %s is damaged (%s): the defaults are used, and the file is kept as %s";
inline constexpr const char *kStateFileDamagedNotKept =
    "State file %s is damaged (%s): the defaults are used; it could not be kept aside: %s";
inline constexpr const char *kStateBadFrequency = "the frequency is not a whole number of kHz";
inline constexpr const char *kNotRegularFile = "not a regular file";
inline constexpr const char *kStateFolderUnsafe =
    "State folder %s may be written to by users other than root: the state is not written there";
inline constexpr const char *kStateFileNotWritten = "Could not write the state file %s (%s): %s";
inline constexpr const char *kStateStepOpenFolder = "opening its folder";
inline constexpr const char *kStateStepCreate = "creating the new file";
inline constexpr const char *kStateStepWrite = "writing the new file";
inline constexpr const char *kStateStepSync = "syncing";
inline constexpr const char *kStateStepRename = "renaming the new file over it";

/* The radio node, followed by the system's reason where there is one. */
inline constexpr const char *kRadioNodeNotOpened = "kesad Could not open kesa device";
inline constexpr const char *kFrequencyNotSet = "kesad Could not set frequency";
inline constexpr const char *kMuteNotToggled = "Could not toggle mute on the device";

/* A V4L2 FM modulator at start, followed by the system's reason where there is one. */
inline constexpr const char *kModulatorNotRead = "kesad Could not read the FM modulator";
inline constexpr const char *kModulatorFrequencyNotRead =
    "kesad Could not read the FM modulator's frequency";
inline constexpr const char *kNoMuteControl = "kesad The FM modulator has no mute control";
inline constexpr const char *kModulatorNotSet =
    "kesad Could not switch on stereo and RDS on the FM modulator";

/* A V4L2 FM modulator that comes and goes (mainline profile), printed as lines of their own;
 * %s is the node, or the description "/dev/radio0 (driver D, card "C"), band A-B MHz". */
inline constexpr const char *kMainlineProfileLine = "kesad: mainline profile: %s";
inline constexpr const char *kNoModulatorConnected = "no FM transmitter connected, waiting for one";
inline constexpr const char *kModulatorConnected = "kesad: FM transmitter connected: %s";
inline constexpr const char *kModulatorGone = "kesad: FM transmitter %s is gone";
inline constexpr const char *kModulatorHeldElsewhere =
    "kesad: FM transmitter %s is held by another process: it is not used";
inline constexpr const char *kModulatorNotUsable = "kesad: FM transmitter %s cannot be used";
inline constexpr const char *kNoBandInRegion = "no band in the region";
inline constexpr const char *kModulatorSendsNoRds =
    "kesad: FM transmitter %s sends no RDS: the station name and radio text are kept for one "
    "that does";

/* The chip's attribute files, followed by the system's reason. */
inline constexpr const char *kPilotFrequencyFileNotOpened =
    "kesad Could not open pilot tone frequency file";
inline constexpr const char *kPilotFrequencyNotSet = "kesad Could not set pilot tone frequency";
inline constexpr const char *kPilotEnableFileNotOpened = "kesad Could not open pilot enable file";
inline constexpr const char *kPilotNotSet = "kesad Could not set pilot tone";
inline constexpr const char *kRdsPiFileNotOpened =
    "kesad Could not open RDS Program Information file";
inline constexpr const char *kRdsPiNotSet = "kesad Could not set RDS PI";
inline constexpr const char *kPreemphasisFileNotOpened = "kesad Could not open pre-emphasis file";
inline constexpr const char *kPreemphasisNotSet = "kesad Could not set FM tx pre-emphasis level";
inline constexpr const char *kRdsTextFileNotOpened = "kesad Could not open rds text file";
inline constexpr const char *kRdsTextNotSet = "kesad Could not set rds info text";
inline constexpr const char *kStationNameFileNotOpened =
    "kesad Could not open rds station name file";
inline constexpr const char *kStationNameNotSet = "kesad Could not set rds station name";
inline constexpr const char *kToneFrequencyFileNotOpened =
    "kesad Error opening tone_frequency file";
inline constexpr const char *kToneDeviationFileNotOpened =
    "kesad Error opening tone_deviation file";
inline constexpr const char *kToneOffTimeFileNotOpened = "kesad Error opening tone_off_time file";
inline constexpr const char *kToneOnTimeFileNotOpened = "kesad Error opening tone_on_time file";
inline constexpr const char *kToneNotSet = "kesad kesa chirping error";

/* Sources of the mainline profile that are missing or unreadable, printed as errors with the
 * reason as detail, once each time a source goes; the fact counts as absent meanwhile. */
inline constexpr const char *kNoJackControl = "Unable to read the headphone jack control";
inline constexpr const char *kNoRoutingElement =
    "Unable to read the mixer element for the transmitter";
inline constexpr const char *kNoUsbPowerSupply = "Unable to find a USB power supply";
inline constexpr const char *kNoRadioSwitch = "Unable to find a radio switch";
inline constexpr const char *kNoCardPlayback =
    "Unable to read the sound card's playback state: taking no audio";

} // namespace kesa::text

#endif
